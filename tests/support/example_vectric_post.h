/* The small Vectric-format post the tests, the benchmarks and the Windows
 * caller write programs with: line numbers, modal F and coordinates, arcs of
 * one direction. Plain C, so that the C caller shares it. */
#ifndef MT_TEST_EXAMPLE_VECTRIC_POST_H
#define MT_TEST_EXAMPLE_VECTRIC_POST_H

static const char kExampleVectricPost[] =
    "+ example post\n"
    "TITLE = \"Example\"\n"
    "FILE_EXTENSION = \"nc\"\n"
    "LINE_ENDING = \"[13][10]\"\n"
    "LINE_NUMBER_START = 10\n"
    "LINE_NUMBER_INCREMENT = 10\n"
    "VAR LINE = [N|A|N|1.0]\n"
    "VAR SPINDLE = [S|A|S|1.0]\n"
    "VAR FEED = [F|C|F|1.0]\n"
    "VAR XPOS = [X|C|X|1.3]\n"
    "VAR YPOS = [Y|C|Y|1.3]\n"
    "VAR ZPOS = [Z|C|Z|1.3]\n"
    "VAR ARC_I = [I|A|I|1.3]\n"
    "VAR ARC_J = [J|A|J|1.3]\n"
    "VAR SAFE = [SAFEZ|A|Z|1.3]\n"
    "begin HEADER\n"
    "\"[N] G21 G90\"\n"
    "\"[N] T[T] M6\"\n"
    "\"[N] G0 [SAFEZ]\"\n"
    "\"[N] [S] M3\"\n"
    "begin RAPID_MOVE\n"
    "\"[N] G0 [X] [Y] [Z]\"\n"
    "begin FIRST_FEED_MOVE\n"
    "\"[N] G1 [X] [Y] [Z] [F]\"\n"
    "begin FEED_MOVE\n"
    "\"[N] G1 [X] [Y] [Z]\"\n"
    "begin FIRST_CW_ARC_MOVE\n"
    "\"[N] G2 [X] [Y] [I] [J] [F]\"\n"
    "begin CW_ARC_MOVE\n"
    "\"[N] G2 [X] [Y] [I] [J]\"\n"
    "begin FOOTER\n"
    "\"[N] G0 [SAFEZ]\"\n"
    "\"[N] M5\"\n"
    "\"M30\"\n";

#endif
