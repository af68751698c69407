# Writes a small CFA DNG (16-bit RGGB Bayer, uncompressed) for the RAW tests.
import struct, sys
W, H = 32, 24
def tiff(entries, data_blobs):
    pass
pix = bytearray()
for y in range(H):
    for x in range(W):
        # RGGB: red sites bright on the left half, blue sites bright below
        if y % 2 == 0 and x % 2 == 0: v = 3000 if x < W // 2 else 500
        elif y % 2 == 1 and x % 2 == 1: v = 3000 if y >= H // 2 else 500
        else: v = 1500
        pix += struct.pack('<H', v)
entries = []  # (tag, type, count, value bytes)
def e(tag, typ, vals):
    fmt = {1:'B',2:'c',3:'H',4:'I',5:'II',10:'ii',12:'d'}[typ]
    if typ == 2:
        b = vals.encode() + b'\0'; cnt = len(b)
    elif typ in (5,10):
        b = b''.join(struct.pack('<'+fmt, *v) for v in vals); cnt = len(vals)
    else:
        b = b''.join(struct.pack('<'+fmt, v) for v in vals); cnt = len(vals)
    entries.append((tag, typ, cnt, b))
e(254, 4, [0])
e(256, 4, [W]); e(257, 4, [H]); e(258, 3, [16]); e(259, 3, [1]); e(262, 3, [32803])
e(271, 2, "Tessary"); e(272, 2, "Test")
e(273, 4, [0])  # strip offset, patched
e(274, 3, [1]); e(277, 3, [1]); e(278, 4, [H]); e(279, 4, [len(pix)])
e(284, 3, [1])
e(33421, 3, [2, 2]); e(33422, 1, [0, 1, 1, 2])
e(50706, 1, [1, 4, 0, 0]); e(50707, 1, [1, 1, 0, 0])
e(50708, 2, "Tessary Test")
e(50717, 4, [4095])
e(50721, 10, [(1,1),(0,1),(0,1),(0,1),(1,1),(0,1),(0,1),(0,1),(1,1)])
e(50728, 5, [(1,1),(1,1),(1,1)])
e(50778, 3, [21])
entries.sort()
n = len(entries)
ifd_off = 8
ifd_size = 2 + n * 12 + 4
data_off = ifd_off + ifd_size
extra = bytearray()
ifd = struct.pack('<H', n)
strip_entry_index = None
for tag, typ, cnt, b in entries:
    if len(b) <= 4:
        ifd += struct.pack('<HHI', tag, typ, cnt) + b.ljust(4, b'\0')
    else:
        off = data_off + len(extra)
        extra += b
        if len(extra) % 2: extra += b'\0'
        ifd += struct.pack('<HHII', tag, typ, cnt, off)
ifd += struct.pack('<I', 0)
pix_off = data_off + len(extra)
out = bytearray(b'II*\0' + struct.pack('<I', ifd_off) + ifd + extra + pix)
# patch strip offset
i = 0
for k, (tag, typ, cnt, b) in enumerate(entries):
    if tag == 273:
        pos = ifd_off + 2 + k * 12 + 8
        out[pos:pos+4] = struct.pack('<I', pix_off)
open(sys.argv[1], 'wb').write(out)
