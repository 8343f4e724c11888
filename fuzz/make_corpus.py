#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets: a few control files, a few
host sessions encoded as the frame-sequence harness decodes them
(harness/frame_sequence_harness.cpp) and a few runs of tracker calls
(harness/tracker_harness.cpp). Deterministic; run from anywhere:

    python3 fuzz/make_corpus.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

KEYS = ["algoEnable", "multiScale", "moonTracking", "touchTracking",
        "saliencyTracking", "motionTracking", "aiTracking"]

SIZE, TOUCH, OBJECTS, ZOOM, MOTION, SMART_ZOOM, STREAM, AIOD, AIV, SCENE = (1 << i for i in range(10))
FRAME_OP, CLEAR_UP, RECREATE = 7, 0, 3


class Session:
    """Builds one input in the harness's byte order."""

    def __init__(self, switches):
        # Byte per switch: algoEnable is on unless the byte is a multiple of 8;
        # the others take the byte modulo 4, with 3 standing for -1.
        self.out = bytearray(switches)
        self.width, self.height = 160, 120

    def u8(self, v):
        self.out += bytes([v & 0xFF])

    def u16(self, v):
        self.out += struct.pack("<H", v & 0xFFFF)

    def u32(self, v):
        self.out += struct.pack("<I", v & 0xFFFFFFFF)

    def side(self, v):
        self.u8(8)
        self.u16(v - 1)

    def rect(self, x, y, w, h):
        fw, fh = self.width, self.height
        self.u8(0)
        self.u16(x + fw // 4)
        self.u16(y + fh // 4)
        self.u16(w - 1)
        self.u16(h - 1)

    def small_float(self, v):
        self.u8(1)  # U8 / 64
        self.u8(int(round(v * 64)))

    def special_float(self, index):
        self.u8(0)
        self.u8(index)

    def small_int(self, v):
        self.u8(1)  # int8
        self.u8(v)

    def op(self, code):
        self.u8(code)

    def frame(self, mask, fields=()):
        """fields: callables run in group order, one per set bit of mask."""
        self.op(FRAME_OP)
        self.u16(mask)
        for write in fields:
            write(self)

    def bytes(self):
        return bytes(self.out)


def size(w, h, null_image=False):
    def write(s):
        s.side(w)
        s.side(h)
        s.u8(0 if null_image else 1)
        s.width, s.height = w, h
    return write


def touch(x, y, w, h):
    def write(s):
        s.u8(0)  # new touchId
        s.rect(x, y, w, h)
        s.u8(0)  # touchTrackingOn 1
    return write


def objects(boxes):
    def write(s):
        s.u8(len(boxes))
        s.u8(1)  # odInfoValid
        s.u8(len(boxes))
        for i, (x, y, w, h, score, label) in enumerate(boxes):
            s.u8(i)
            s.rect(x, y, w, h)
            s.small_float(score)
            s.u8(label)
    return write


def zoom(v):
    def write(s):
        s.small_float(v)
        s.u8(0)
    return write


def motion(x, y, w, h):
    def write(s):
        s.rect(x, y, w, h)
        for _ in range(3):
            s.small_int(0)
        s.u8(0)  # identity homography
    return write


def smart_zoom(state, x, y, w, h, label, confidence):
    def write(s):
        s.u8(0)
        s.u8(0)  # odTrackingMode 0
        s.u8(state)
        s.rect(x, y, w, h)
        s.rect(x, y, w, h)
        s.u8(label)
        s.small_float(confidence)
        s.small_int(10)
        s.small_int(10)
    return write


def stream(stream_index, rotation_index):
    def write(s):
        s.u8(1)
        s.u8(stream_index)
        s.u8(1)
        s.u8(rotation_index)
        s.small_int(30)
    return write


def aiod(mode):
    def write(s):
        s.u8(mode)
    return write


def aiv(context, block_mode):
    def write(s):
        s.u8(1)  # useAiv
        s.u8(context)
        if context != 0:
            s.u8(0x3C)
        for _ in range(13):
            s.u8(block_mode)
            if block_mode == 2:
                s.u8(0)  # the largest block size
    return write


def scene(seed, x, y, side, dx, dy):
    def write(s):
        s.u32(seed)
        s.u16(x)
        s.u16(y)
        s.u8(side - 4)
        s.u8(dx & 0xFF)
        s.u8(dy & 0xFF)
    return write


def touch_session():
    s = Session([1, 0, 0, 1, 0, 0, 0])
    s.frame(SIZE | TOUCH | SCENE, [size(160, 120), touch(50, 40, 30, 30), scene(7, 50, 40, 30, 2, 1)])
    for _ in range(8):
        s.frame(0)
    s.frame(TOUCH, [touch(20, 20, 20, 24)])
    for _ in range(4):
        s.frame(0)
    return s.bytes()


def unconfirmed_touch_session():
    # The host's confirmation stays low: tracking ends after 30 unconfirmed frames.
    s = Session([1, 0, 0, 1, 0, 0, 0])
    s.frame(SIZE | TOUCH | SMART_ZOOM | SCENE,
            [size(160, 120), touch(50, 40, 30, 30), smart_zoom(0, 50, 40, 30, 30, 1, 0.1), scene(7, 50, 40, 30, 1, 0)])
    for _ in range(36):
        s.frame(0)
    return s.bytes()


def neural_session():
    # With the model files in place (high bit of the first byte) and neural tracking on.
    s = Session([0x81, 0, 0, 1, 1, 1, 1])
    s.frame(SIZE | OBJECTS | STREAM | AIOD | SCENE,
            [size(192, 144), objects([(60, 50, 30, 30, 0.9, 1), (20, 20, 40, 30, 0.7, 25)]), stream(0, 0), aiod(1),
             scene(13, 60, 50, 30, 1, 1)])
    for _ in range(4):
        s.frame(0)
    s.frame(TOUCH, [touch(60, 50, 30, 30)])
    s.frame(0)
    return s.bytes()


def everything_session():
    s = Session([1, 1, 1, 1, 1, 1, 1])
    s.frame(SIZE | OBJECTS | MOTION | SMART_ZOOM | STREAM | AIOD | SCENE,
            [size(192, 144), objects([(60, 50, 30, 30, 0.9, 1), (10, 10, 40, 30, 0.7, 25)]),
             motion(20, 20, 16, 16), smart_zoom(1, 60, 50, 30, 30, 1, 0.5), stream(0, 0), aiod(1),
             scene(11, 60, 50, 30, 1, 1)])
    for _ in range(5):
        s.frame(0)
    s.frame(ZOOM, [zoom(2.0)])
    s.frame(STREAM, [stream(2, 1)])
    s.op(CLEAR_UP)
    for _ in range(3):
        s.frame(0)
    s.op(RECREATE)
    s.frame(OBJECTS, [objects([(100, 80, 24, 24, 0.8, 21)])])
    s.frame(0)
    return s.bytes()


def accelerator_session():
    s = Session([1, 0, 0, 1, 0, 1, 0])
    s.frame(SIZE | OBJECTS | AIOD | AIV | SCENE,
            [size(128, 96), objects([(40, 30, 24, 24, 0.9, 1)]), aiod(2), aiv(2, 2), scene(3, 40, 30, 24, 1, 0)])
    for _ in range(4):
        s.frame(0)
    s.frame(AIV, [aiv(0, 0)])
    s.frame(0)
    s.frame(AIV, [aiv(1, 1)])
    s.frame(0)
    return s.bytes()


def odd_sizes_session():
    s = Session([1, 0, 0, 1, 1, 1, 0])
    for w, h in [(1, 1), (2, 2), (7, 3), (641, 479), (33, 17)]:
        s.frame(SIZE | TOUCH | MOTION, [size(w, h), touch(0, 0, w, h), motion(0, 0, w, h)])
        s.frame(0)
    return s.bytes()


def negative_width_session():
    # A width of -320 was once tracked and reported back as the image width.
    s = Session([1, 0, 0, 1, 0, 1, 0])
    s.frame(SIZE | TOUCH | MOTION, [size(160, 120), touch(50, 40, 30, 30), motion(10, 10, 20, 20)])
    s.op(FRAME_OP)
    s.u16(SIZE)
    s.u8(0)
    s.u8(4)  # kUnusableSides[4] = -320
    s.side(120)
    s.u8(1)
    s.frame(0)
    return s.bytes()


class TrackerRun:
    """Builds one input of the tracker harness (harness/tracker_harness.cpp)."""

    INIT, INIT_THEN_UPDATE, UPDATE, NEW_INPUT, RECREATE = 0, 1, 2, 6, 7
    PADDINGS = [2.5, 2.0, 1.6, 3.0, 1.0]
    STREAMS = [0, 2, 24]

    def __init__(self):
        self.s = Session([])
        self.s.width, self.s.height = 160, 120

    def new_input(self, w, h, padding=2.5, keep=0, stream=0, rotation_index=0, scene_args=(5, 40, 30, 24, 1, 1)):
        s = self.s
        s.u8(self.NEW_INPUT)
        s.u16(w - 1)
        s.u16(h - 1)
        s.u8(self.PADDINGS.index(padding))
        s.u8(1)  # keepCnt below 40
        s.u8(keep)
        s.u8(self.STREAMS.index(stream))
        s.u8(rotation_index)
        scene(*scene_args)(s)
        s.width, s.height = w, h

    def init(self, x, y, w, h, then_update=False):
        self.s.u8(self.INIT_THEN_UPDATE if then_update else self.INIT)
        self.s.rect(x, y, w, h)

    def update(self, keep_box=True, times=1):
        for _ in range(times):
            self.s.u8(self.UPDATE)
            self.s.u8(1 if keep_box else 0)

    def bytes(self):
        return self.s.bytes()


def tracker_colour():
    t = TrackerRun()
    t.new_input(320, 240, 2.5, scene_args=(5, 100, 80, 40, 2, 1))
    t.init(100, 80, 40, 40)
    t.update(times=10)
    return t.bytes()


def tracker_luma_only():
    t = TrackerRun()
    t.new_input(256, 192, 2.0, keep=3, stream=24, scene_args=(9, 90, 60, 50, -1, 2))
    t.init(90, 60, 50, 50, then_update=True)
    t.update(keep_box=False, times=8)
    return t.bytes()


def tracker_resized():
    t = TrackerRun()
    t.new_input(320, 240, 1.6, scene_args=(3, 140, 100, 120, 0, 0))
    t.init(140, 100, 120, 120)
    t.update(times=2)
    t.new_input(64, 48, 3.0, scene_args=(3, 10, 10, 20, 1, 0))
    t.update(times=3)
    t.s.u8(TrackerRun.RECREATE)
    t.update(times=2)
    return t.bytes()


CONTROL_FILES = {
    "all-on.xml": "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VoTrackingConfig>\n  <AlgoControl>\n"
    + "".join("    <item name=\"%s\" value=\"1\"/>\n" % k for k in KEYS)
    + "  </AlgoControl>\n</VoTrackingConfig>\n",
    "odd-values.xml": "<VoTrackingConfig><AlgoControl><i name=\"algoEnable\" value=\" +1x\"/>"
    "<i name=\"touchTracking\" value=\"2147483648\"/><i name=\"motionTracking\" value=\"-1\"/>"
    "<i name=\"aiTracking\"/><i value=\"1\"/><i name=\"algoEnable\" value=\"&#49;\"/></AlgoControl>"
    "<Other/></VoTrackingConfig>",
    "wrong-root.xml": "<VoTracking><AlgoControl><i name=\"algoEnable\" value=\"1\"/></AlgoControl></VoTracking>",
}

FRAME_SEQUENCES = {
    "touch": touch_session,
    "unconfirmed-touch": unconfirmed_touch_session,
    "neural": neural_session,
    "everything": everything_session,
    "accelerator": accelerator_session,
    "odd-sizes": odd_sizes_session,
}

TRACKER_RUNS = {
    "colour": tracker_colour,
    "luma-only": tracker_luma_only,
    "resized": tracker_resized,
}

REGRESSIONS = {
    "frame_sequence/negative-width-accepted": negative_width_session,
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    for name, text in CONTROL_FILES.items():
        write(os.path.join(HERE, "corpus", "control_file", name), text.encode())
    for name, make in FRAME_SEQUENCES.items():
        write(os.path.join(HERE, "corpus", "frame_sequence", name), make())
    for name, make in TRACKER_RUNS.items():
        write(os.path.join(HERE, "corpus", "tracker", name), make())
    for name, make in REGRESSIONS.items():
        write(os.path.join(HERE, "regressions", name), make())


if __name__ == "__main__":
    main()
