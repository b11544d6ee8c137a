+ A post that builds on base_mm.pp and replaces its header.
POST_NAME = "Derived (mm) (*.nc)"
POST_BASE = "base_mm.pp"
begin HEADER
"([TP_FILENAME], [TOOLNAME])"
"([XMIN]..[XMAX])"
begin SPINDLE_ON
"M3[S]"
