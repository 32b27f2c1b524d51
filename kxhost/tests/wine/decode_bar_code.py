#!/usr/bin/env python3
# decode_bar_code.py <file.bmp>: the bar code of a 24-bit bitmap (a "ScreenShot" of a bar-code
# clip): the middle row's grey at the centre of each of nine columns, the first white, then the
# bits of the number, highest first. Prints the number, or -1 when it is not one.
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
row = (width * 3 + 3) & ~3
y = abs(height) // 2
start = offset + (abs(height) - 1 - y if height > 0 else y) * row
number = 0
for column in range(9):
    b, g, r = data[start + 3 * ((2 * column + 1) * width // 18):][:3]
    grey = (3 * r + 6 * g + b) / 10
    if column == 0 and grey < 170 or 85 <= grey <= 170:
        print(-1)
        sys.exit()
    if column:
        number = number * 2 + (grey > 127)
print(number)
