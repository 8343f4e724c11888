#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets: a few control files, a few
host sessions encoded as the frame-sequence harness decodes them
(harness/frame_sequence_harness.cpp) and a few runs of tracker calls
(harness/tracker_harness.cpp). Deterministic; run from anywhere:

    /usr/bin/python3 fuzz/make_corpus.py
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
        # Mode bytes from 208 on draw sides up to 1024, below it up to 720.
        self.u8(208 if v > 720 else 8)
        self.u16(v - 1)

    def rect(self, x, y, w, h):
        fw, fh = self.width, self.height
        self.u8(0)
        self.u16(x + fw // 4)
        self.u16(y + fh // 4)
        self.u16(w - 1)
        self.u16(h - 1)

    def raw_rect(self, x, y, w, h):
        """Any four int32, not fitted to the frame."""
        self.u8(5)
        for v in (x, y, w, h):
            self.u8(3)  # a full int32
            self.u32(v)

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

    def repeat(self, count):
        """Frames that redraw nothing: the scene moves on, everything else stays."""
        for _ in range(count):
            self.frame(0)

    def bytes(self):
        return bytes(self.out)


def size(w, h, null_image=False):
    def write(s):
        s.side(w)
        s.side(h)
        s.u8(0 if null_image else 1)
        s.width, s.height = w, h
    return write


def touch(x, y, w, h, raw=False):
    def write(s):
        s.u8(0)  # new touchId
        if raw:
            s.raw_rect(x, y, w, h)
        else:
            s.rect(x, y, w, h)
        s.u8(0)  # touchTrackingOn 1
    return write


def objects(boxes, raw=False):
    """boxes: (x, y, w, h, score, label); raw boxes are not fitted to the frame."""
    def write(s):
        s.u8(len(boxes))
        s.u8(1)  # odInfoValid
        s.u8(len(boxes))
        for i, (x, y, w, h, score, label) in enumerate(boxes):
            s.u8(i)
            if raw:
                s.raw_rect(x, y, w, h)
            else:
                s.rect(x, y, w, h)
            s.small_float(score)
            s.u8(label)
    return write


def zoom(v):
    def write(s):
        s.small_float(v)
        s.u8(0)
    return write


# Indexes into the harness's special floats.
ZERO, NAN, INF = 0, 20, 22


def motion(x, y, w, h, global_state=0, scene_change=0, homography=None):
    """homography: None for the identity, else nine indexes of special floats."""
    def write(s):
        s.rect(x, y, w, h)
        s.small_int(global_state)
        s.small_int(scene_change)
        s.small_int(0)
        if homography is None:
            s.u8(0)
        else:
            s.u8(1)
            for index in homography:
                s.special_float(index)
    return write


def smart_zoom(state, x, y, w, h, label, confidence, raw=False):
    def write(s):
        s.u8(0)
        s.u8(0)  # odTrackingMode 0
        s.u8(state)
        for _ in range(2):  # smartZoomRect, szRoiRect
            if raw:
                s.raw_rect(x, y, w, h)
            else:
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


NO_CONTEXT, STUB, SOFT_AIV = 0, 1, 3
NO_TAMPER, NULL_ADDRESSES, ZERO_CAPACITIES, SHORT_LIST, LONG_LIST, THROWS, CALLS_BACK = range(7)
KEEP, DECLARE, DECLARE_LARGEST, REPLACE, REPLACE_LARGER, ALTER_ONE, EACH = 0, 1, 3, 4, 5, 6, 7


def aiv(context, layout, fill=0x3C, tamper=NO_TAMPER, fails=False, extra=()):
    """The accelerator group: useAiv, the context (a stub with its fill byte, what it does to the list and
    whether it fails), then how the blocks change."""
    def write(s):
        s.u8(1)  # useAiv
        s.u8(context)
        if context == STUB:
            s.u8(fill)
            s.u8(tamper)
            s.u8(0 if fails else 1)
        s.u8(layout)
        for b in extra:
            s.u8(b)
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
    s.repeat(8)
    s.frame(TOUCH, [touch(20, 20, 20, 24)])
    s.repeat(4)
    return s.bytes()


def unconfirmed_touch_session():
    # The host's confirmation stays low: tracking ends after 30 unconfirmed frames.
    s = Session([1, 0, 0, 1, 0, 0, 0])
    s.frame(SIZE | TOUCH | SMART_ZOOM | SCENE,
            [size(160, 120), touch(50, 40, 30, 30), smart_zoom(0, 50, 40, 30, 30, 1, 0.1), scene(7, 50, 40, 30, 1, 0)])
    s.repeat(36)
    return s.bytes()


INT_MIN = -(1 << 31)
# A box the object-detection state takes as its target on a 320 x 240 frame: label 1, sides of at least
# 90 pixels, centred.
TARGET = (110, 70, 100, 100)


def od_session(switches, groups=(), masks=0, w=320, h=240, target=TARGET, label=1):
    """A session whose first two frames put the object-detection state on a textured target."""
    s = Session(switches)
    x, y, tw, th = target
    s.frame(SIZE | OBJECTS | SCENE | masks,
            [size(w, h), objects([(x, y, tw, th, 0.9, label)])] + list(groups) + [scene(5, x, y, tw, 0, 0)])
    s.frame(0)
    return s


def without_detections(s):
    """The detector goes quiet: no re-initialisation on its boxes, and with the region's label 21 the state
    keeps tracking for 30 frames."""
    s.frame(OBJECTS | SMART_ZOOM, [objects([]), smart_zoom(0, 0, 0, 10, 10, 21, 0.5)])


def lose_target(s):
    """The target's texture changes in place: the correlation filter's confidence drops."""
    x, y, w, _ = TARGET
    s.frame(SCENE, [scene(99, x, y, w, 0, 0)])


AI_SWITCHES = [0x81, 0, 0, 1, 0, 1, 1]


def neural_session():
    # The neural tracker takes over when the filter's confidence drops while the host reports no global
    # motion, runs its 31 updates and hands back.
    s = od_session(AI_SWITCHES, [motion(0, 0, 10, 10, global_state=0), aiod(2)], MOTION | AIOD)
    without_detections(s)
    s.repeat(4)
    lose_target(s)
    s.repeat(36)
    return s.bytes()


def neural_after_refused_init_session():
    # The neural Init refuses a 45-degree rotation; the later takeover runs it without a template.
    s = od_session(AI_SWITCHES, [motion(0, 0, 10, 10, global_state=0), stream(0, 5)], MOTION | STREAM)
    without_detections(s)
    s.frame(0)
    s.frame(STREAM, [stream(0, 0)])
    lose_target(s)
    s.repeat(34)
    return s.bytes()


def neural_wide_frame_session():
    # Sides past the neural trackers' 768: both refuse the frame, the filter tracks on.
    s = od_session(AI_SWITCHES, [motion(0, 0, 10, 10, global_state=0)], MOTION, w=1024, h=576,
                   target=(412, 188, 200, 200))
    without_detections(s)
    s.repeat(3)
    s.frame(SCENE, [scene(99, 412, 188, 200, 0, 0)])
    s.repeat(6)
    return s.bytes()


def homographies_session():
    # All-zero, NaN and infinite homographies under global motion, with the smoother predicting.
    s = od_session(AI_SWITCHES, [motion(0, 0, 10, 10, global_state=1)], MOTION)
    without_detections(s)
    for value in (ZERO, NAN, INF):
        s.frame(MOTION, [motion(0, 0, 10, 10, global_state=1, scene_change=1, homography=[value] * 9)])
        s.repeat(5)
    s.frame(MOTION, [motion(0, 0, 10, 10, global_state=0, homography=[NAN] * 9)])
    lose_target(s)
    s.repeat(8)
    return s.bytes()


def saliency_negative_box_session():
    # Salient regions of negative width or height, then a usable one, then negative again while tracking.
    s = Session([0x81, 0, 0, 1, 1, 0, 0])
    s.frame(SIZE | OBJECTS | SCENE,
            [size(320, 240), objects([(100, 80, -50, 60, 0.9, 25)], raw=True), scene(5, 100, 80, 60, 0, 0)])
    s.frame(OBJECTS, [objects([(100, 80, 60, -50, 0.9, 25)], raw=True)])
    s.frame(OBJECTS, [objects([(100, 80, 80, 80, 0.9, 25)])])
    s.repeat(4)
    s.frame(OBJECTS, [objects([(100, 80, -80, -80, 0.9, 25)], raw=True)])
    s.frame(OBJECTS, [objects([(INT_MIN, INT_MIN, -1, -1, 0.9, 25)], raw=True)])
    s.frame(0)
    return s.bytes()


def saliency_infinite_scores_session():
    # A saliency model whose every cell scores +inf (second-highest bit of the first byte).
    s = Session([0xC1, 0, 0, 1, 1, 0, 0])
    s.frame(SIZE | OBJECTS | SCENE,
            [size(320, 240), objects([(100, 80, 80, 80, 0.9, 25)]), scene(5, 100, 80, 80, 1, 0)])
    s.repeat(8)
    return s.bytes()


def saliency_refused_beside_detection_session():
    # A salient region right of a 640 x 480 frame, then an 800 x 600 frame, each beside a detection:
    # the saliency tracker cannot take them, detection tracking can.
    s = Session([0x81, 0, 0, 1, 1, 0, 0])
    beside = [(700, 100, 80, 60, 0.9, 25), (250, 190, 96, 96, 0.9, 1)]
    s.frame(SIZE | OBJECTS | SCENE, [size(640, 480), objects(beside, raw=True), scene(5, 250, 190, 96, 1, 0)])
    s.repeat(6)
    s.frame(SIZE | OBJECTS, [size(800, 600), objects([(300, 150, 80, 60, 0.9, 25), (350, 250, 96, 96, 0.9, 1)],
                                                     raw=True)])
    s.repeat(6)
    return s.bytes()


def saliency_odd_size_session():
    # Saliency tracking on 320 x 240, then frames of 321 x 241, which the service cannot read, then back.
    s = Session([0x81, 0, 0, 1, 1, 0, 0])
    s.frame(SIZE | OBJECTS | SCENE,
            [size(320, 240), objects([(100, 80, 80, 80, 0.9, 25)]), scene(5, 100, 80, 80, 1, 0)])
    s.repeat(3)
    s.frame(SIZE, [size(321, 241)])
    s.repeat(3)
    s.frame(OBJECTS, [objects([(100, 80, 80, 80, 0.9, 25), (110, 70, 96, 96, 0.9, 1)], raw=True)])
    s.repeat(3)
    s.frame(SIZE | OBJECTS, [size(320, 240), objects([(100, 80, 80, 80, 0.9, 25)])])
    s.repeat(3)
    return s.bytes()


def saliency_crossed_boxes_session():
    # A saliency model whose every box has its corners crossed (the three highest bits of the first byte).
    s = Session([0xE1, 0, 0, 1, 1, 0, 0])
    s.frame(SIZE | OBJECTS | SCENE,
            [size(320, 240), objects([(100, 80, 80, 80, 0.9, 25)]), scene(5, 100, 80, 80, 1, 0)])
    s.repeat(8)
    return s.bytes()


def smart_zoom_reshape_session():
    # Smart-zoom regions at INT_MIN and a million pixels tall over a tracked target.
    x, y, w, h = TARGET
    s = od_session([1, 0, 0, 1, 0, 1, 0], [smart_zoom(1, INT_MIN, INT_MIN, w, h, 1, 0.5, raw=True)], SMART_ZOOM)
    s.repeat(3)
    s.frame(SMART_ZOOM, [smart_zoom(1, x, y, w, 1000000, 1, 0.5, raw=True)])
    s.repeat(3)
    s.frame(SMART_ZOOM, [smart_zoom(2, INT_MIN, INT_MIN, INT_MIN, INT_MIN, 1, 0.1, raw=True)])
    s.repeat(3)
    return s.bytes()


def smart_zoom_off_frame_session():
    # A smart-zoom lock on a detection that lies wholly off the frame.
    s = Session([1, 0, 0, 1, 0, 1, 0])
    s.frame(SIZE | OBJECTS | SMART_ZOOM | SCENE,
            [size(320, 240), objects([(5000, 5000, 100, 100, 0.9, 1)], raw=True),
             smart_zoom(1, 5000, 5000, 100, 100, 1, 0.1, raw=True), scene(5, 110, 70, 100, 0, 0)])
    s.repeat(5)
    s.frame(OBJECTS | SMART_ZOOM, [objects([(-5000, -5000, 100, 100, 0.9, 1)], raw=True),
                                   smart_zoom(1, -5000, -5000, 100, 100, 1, 0.1, raw=True)])
    s.repeat(3)
    return s.bytes()


def touch_far_away_session():
    # A touch at (5000, 5000) on a 640 x 480 frame.
    s = Session([1, 0, 0, 1, 0, 1, 0])
    s.frame(SIZE | TOUCH | SCENE, [size(640, 480), touch(5000, 5000, 60, 60, raw=True), scene(7, 300, 200, 60, 0, 0)])
    s.repeat(3)
    s.frame(TOUCH, [touch(5000, 5000, 5000, 5000, raw=True)])
    s.repeat(3)
    return s.bytes()


def everything_session():
    s = Session([1, 1, 1, 1, 1, 1, 1])
    s.frame(SIZE | OBJECTS | MOTION | SMART_ZOOM | STREAM | AIOD | SCENE,
            [size(192, 144), objects([(60, 50, 30, 30, 0.9, 1), (10, 10, 40, 30, 0.7, 25)]),
             motion(20, 20, 16, 16), smart_zoom(1, 60, 50, 30, 30, 1, 0.5), stream(0, 0), aiod(1),
             scene(11, 60, 50, 30, 1, 1)])
    s.repeat(5)
    s.frame(ZOOM, [zoom(2.0)])
    s.frame(STREAM, [stream(2, 1)])
    s.op(CLEAR_UP)
    s.repeat(3)
    s.op(RECREATE)
    s.frame(OBJECTS, [objects([(100, 80, 24, 24, 0.8, 21)])])
    s.frame(0)
    return s.bytes()


ACCELERATOR_SWITCHES = [1, 0, 0, 1, 0, 1, 0]


def accelerator_session():
    # The software accelerator on the detector's frame and then the preview frame, then contexts that fill
    # the spectra with NaN or fail every request, then the software accelerator again.
    s = od_session(ACCELERATOR_SWITCHES, [aiod(2), aiv(SOFT_AIV, DECLARE)], AIOD | AIV)
    s.repeat(8)
    s.frame(AIV, [aiv(STUB, KEEP, fill=0xFF)])
    s.repeat(2)
    s.frame(AIV, [aiv(STUB, KEEP, fails=True)])
    s.frame(0)
    s.frame(AIV | STREAM, [aiv(SOFT_AIV, KEEP), stream(2, 0)])
    s.repeat(3)
    return s.bytes()


def accelerator_list_tampered_session():
    # Contexts that change the request list they were handed: null addresses, no capacities, half the list.
    s = od_session(ACCELERATOR_SWITCHES, [aiv(SOFT_AIV, DECLARE)], AIV)
    s.repeat(2)
    for tamper in (NULL_ADDRESSES, ZERO_CAPACITIES, SHORT_LIST):
        s.frame(AIV, [aiv(STUB, KEEP, tamper=tamper)])
        s.repeat(2)
        s.frame(AIV, [aiv(SOFT_AIV, DECLARE)])
        s.repeat(2)
    return s.bytes()


def accelerator_broken_context_session():
    # Contexts that break the request itself: they answer -1, throw, leave the list 5 entries longer, or
    # call back into the library from inside AivProcess; each for a few frames, the working accelerator
    # between them.
    s = od_session(ACCELERATOR_SWITCHES, [aiv(SOFT_AIV, DECLARE)], AIV)
    s.repeat(2)
    for tamper, fails in ((NO_TAMPER, True), (THROWS, False), (LONG_LIST, False), (CALLS_BACK, False)):
        s.frame(AIV, [aiv(STUB, KEEP, tamper=tamper, fails=fails)])
        s.repeat(3)
        s.frame(AIV, [aiv(SOFT_AIV, KEEP)])
        s.repeat(2)
    return s.bytes()


def accelerator_blocks_replaced_session():
    # The host replaces its blocks mid-run: new addresses at the same sizes, larger ones, the declared ones
    # again, and a frame block one byte short.
    s = od_session(ACCELERATOR_SWITCHES, [aiv(SOFT_AIV, DECLARE)], AIV)
    s.repeat(3)
    s.frame(AIV, [aiv(SOFT_AIV, REPLACE)])
    s.repeat(3)
    s.frame(AIV, [aiv(SOFT_AIV, REPLACE_LARGER, extra=(0x00, 0x01))])
    s.repeat(3)
    s.frame(AIV, [aiv(SOFT_AIV, DECLARE)])
    s.repeat(2)
    s.frame(AIV, [aiv(SOFT_AIV, ALTER_ONE, extra=(4, 2))])
    s.repeat(2)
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

    INIT, INIT_THEN_UPDATE, UPDATE, NEW_INPUT, RECREATE, SIAMESE = 0, 1, 2, 6, 7, 8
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

    def init(self, x, y, w, h, then_update=False, raw=False):
        self.s.u8(self.INIT_THEN_UPDATE if then_update else self.INIT)
        if raw:
            self.s.raw_rect(x, y, w, h)
        else:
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


def tracker_siamese():
    # The Siamese tracker: a usable run, a rotation it refuses, InitThenUpdate, and boxes far off any frame.
    t = TrackerRun()
    t.s.u8(TrackerRun.SIAMESE)
    t.new_input(320, 240, 2.5, scene_args=(5, 110, 70, 100, 1, 0))
    t.init(110, 70, 100, 100)
    t.update(times=4)
    t.new_input(320, 240, 2.5, rotation_index=4, scene_args=(5, 110, 70, 100, 1, 0))
    t.update(times=1)
    t.new_input(240, 320, 2.5, rotation_index=1, scene_args=(5, 70, 110, 100, 0, 1))
    t.init(70, 110, 100, 100, then_update=True)
    t.update(times=2)
    t.init(INT_MIN, INT_MIN, 0x7FFFFFFF, 0x7FFFFFFF, raw=True)
    t.update(times=2)
    t.init(1 << 30, -(1 << 30), 1 << 28, 3, raw=True)
    t.update(keep_box=False, times=2)
    t.s.u8(TrackerRun.RECREATE)
    t.update(times=1)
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
    "accelerator-blocks-replaced": accelerator_blocks_replaced_session,
    "accelerator-list-tampered": accelerator_list_tampered_session,
    "accelerator-broken-context": accelerator_broken_context_session,
    "neural-after-refused-init": neural_after_refused_init_session,
    "neural-wide-frame": neural_wide_frame_session,
    "homographies": homographies_session,
    "saliency-negative-box": saliency_negative_box_session,
    "saliency-infinite-scores": saliency_infinite_scores_session,
    "saliency-refused-beside-detection": saliency_refused_beside_detection_session,
    "saliency-odd-size": saliency_odd_size_session,
    "saliency-crossed-boxes": saliency_crossed_boxes_session,
    "smart-zoom-reshape": smart_zoom_reshape_session,
    "smart-zoom-off-frame": smart_zoom_off_frame_session,
    "touch-far-away": touch_far_away_session,
    "odd-sizes": odd_sizes_session,
}

TRACKER_RUNS = {
    "colour": tracker_colour,
    "luma-only": tracker_luma_only,
    "resized": tracker_resized,
    "siamese": tracker_siamese,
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
