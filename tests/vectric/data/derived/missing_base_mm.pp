+ A post whose base post is not in this folder.
POST_NAME = "Missing base (mm) (*.nc)"
POST_BASE = "absent_mm.pp"
begin HEADER
"(header)"
