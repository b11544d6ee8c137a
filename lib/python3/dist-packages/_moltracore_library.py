# Written by cmake --install: the library relative to this folder.
LIBRARY = "../../../../../../lib/libmoltracore.so.0"
