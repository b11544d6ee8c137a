/*
 * Formats 1.5 as five characters, prints it and checks mt_probe.
 */
#include <moltracore.h>
#include <stdio.h>

int main(void) {
  char buf[16];
  if (mt_gcode_fmt(1.5, 1, 3, buf, (int32_t)sizeof buf) != 5) return 1;
  printf("%s\n", buf);
  return mt_probe() == 3 ? 0 : 1;
}
