+ examples/vectric/example.pp cut short inside a template line
+ example post
+ A small post in Vectric's format for the library's Vectric writer: line
+ numbers from 10 in steps of 10, modal F and coordinates, clockwise arcs
+ only. The tests, the benchmarks and the Windows caller write programs
+ with it; the sample of bindings/dotnet too.
TITLE = "Example"
FILE_EXTENSION = "nc"
LINE_ENDING = "[13][10]"
LINE_NUMBER_START = 10
LINE_NUMBER_INCREMENT = 10
VAR LINE = [N|A|N|1.0]
VAR SPINDLE = [S|A|S|1.0]
VAR FEED = [F|C|F|1.0]
VAR XPOS = [X|C|X|1.3]
VAR YPOS = [Y|C|Y|1.3]
VAR ZPOS = [Z|C|Z|1.3]
VAR ARC_I = [I|A|I|1.3]
VAR ARC_J = [J|A|J|1.3]
VAR SAFE = [SAFEZ|A|Z|1.3]
begin HEADER
"[N] G21 G90"
"[N] T[T] M6"
"[N] G0 [SAFEZ]"
"[N] [S] M3"
begin RAPID_MOVE
"[N] G0 [X] [Y] [Z]"
begin FIRST_FEED_MOVE
"[N] G1 [X] [Y