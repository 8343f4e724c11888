#!/usr/bin/python3
"""Writes the default models of the neural trackers as ONNX files.

The networks have fixed weights chosen by hand, no training: a bank of colour
and oriented-gradient filters pooled into cells of 8 x 8 pixels, compared with
the template by normalised cross-correlation. The same inputs always give the
same bytes.

    make_models.py [--out DIR] [--variant default|alt]

default writes the files committed beside this script; alt writes a second
conforming pair with other weights and another feature depth, to show that
the trackers take any model of the same layout; wrong-shapes writes a pair
whose crops have other sides, which the service refuses.
"""

import argparse
import math
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 11

# Siamese crops and their cells, in crop pixels.
TEMPLATE_SIDE = 127
SEARCH_SIDE = 198
CELL = 8
POOL = 16
TEMPLATE_CELLS = 8  # the target's 64 x 64 centre of the template crop
TEMPLATE_START = 32  # centre 63.5, the target centre in the template crop
MAP_SIDE = 9  # cells of the response map
SEARCH_START = 28  # first search cell: one cell before the map, for neighbours
SEARCH_CELLS = TEMPLATE_CELLS + MAP_SIDE + 1
ANCHOR_RATIOS = [0.33, 0.5, 1.0, 2.0, 3.0]


def anchors():
    sizes = []
    for ratio in ANCHOR_RATIOS:
        ws = int(math.sqrt(64.0 / ratio))
        sizes.append((ws * 8.0, int(ratio * ws) * 8.0))
    return sizes


class Graph:
    """Collects nodes and constants with generated names."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.nodes = []
        self.initializers = []
        self.count = 0

    def name(self, hint):
        self.count += 1
        return "%s_%s_%d" % (self.prefix, hint, self.count)

    def const(self, value, dtype=np.float32):
        name = self.name("const")
        self.initializers.append(numpy_helper.from_array(np.asarray(value, dtype=dtype), name))
        return name

    def op(self, op_type, inputs, output=None, **attrs):
        output = output or self.name(op_type.lower())
        self.nodes.append(helper.make_node(op_type, inputs, [output], **attrs))
        return output

    def slice(self, x, start, end, axes=(2, 3)):
        count = len(axes)
        return self.op("Slice", [x, self.const([start] * count, np.int64), self.const([end] * count, np.int64),
                                 self.const(list(axes), np.int64)])


class Features:
    """Per-pixel feature channels and their weights in the correlation."""

    def __init__(self, variant):
        self.variant = variant
        self.template_side = TEMPLATE_SIDE
        self.search_side = SEARCH_SIDE
        if variant == "wrong-shapes":
            # Crops of other sides than the tracker makes: refused at load.
            self.template_side = 128
            self.search_side = 200
        if variant == "default":
            # |gx|, |gy|, two diagonals, red-green, yellow-blue, luminance
            self.orientation_weight = 0.25
            self.colour_weights = [1.0, 1.0]
            self.luma_weight = 0.5
            self.logit_gain = 10.0
            self.logit_offset = 0.6
        else:
            # Gradients and luminance only, other gains.
            self.orientation_weight = 0.3
            self.colour_weights = []
            self.luma_weight = 0.8
            self.logit_gain = 8.0
            self.logit_offset = 0.55
        self.channels = 4 + len(self.colour_weights) + 1

    def build(self, g, image):
        """image: (1, 3, H, W), 0..255 -> (1, C, H, W)."""
        grey = np.full((3,), 1.0 / 3.0, np.float32)
        sobel_x = np.array([[-1, 0, 1], [-2, 0, 2], [-1, 0, 1]], np.float32)
        sobel_y = sobel_x.T.copy()
        linear = []
        for kernel in (sobel_x, sobel_y):
            linear.append(grey[:, None, None] * kernel[None, :, :])
        colour = [np.array([0.5, -0.5, 0.0], np.float32), np.array([0.25, 0.25, -0.5], np.float32)]
        for weight, mix in zip(self.colour_weights, colour):
            kernel = np.zeros((3, 3, 3), np.float32)
            kernel[:, 1, 1] = weight * mix
            linear.append(kernel)
        kernel = np.zeros((3, 3, 3), np.float32)
        kernel[:, 1, 1] = self.luma_weight * grey
        linear.append(kernel)
        weights = np.stack(linear)
        first = g.op("Conv", [image, g.const(weights)], kernel_shape=[3, 3], pads=[1, 1, 1, 1])

        # Oriented gradient energies from gx, gy: |gx|, |gy|, |gx + gy| / sqrt 2, |gx - gy| / sqrt 2.
        count = weights.shape[0]
        r = 1.0 / math.sqrt(2.0)
        mix = np.zeros((4, count, 1, 1), np.float32)
        for row, (a, b) in enumerate([(1, 0), (0, 1), (r, r), (r, -r)]):
            mix[row, 0, 0, 0] = a * self.orientation_weight
            mix[row, 1, 0, 0] = b * self.orientation_weight
        oriented = g.op("Abs", [g.op("Conv", [first, g.const(mix)], kernel_shape=[1, 1])])
        keep = np.zeros((count - 2, count, 1, 1), np.float32)
        for row in range(count - 2):
            keep[row, row + 2, 0, 0] = 1.0
        rest = g.op("Conv", [first, g.const(keep)], kernel_shape=[1, 1])
        return g.op("Concat", [oriented, rest], axis=1)

    def cells(self, g, features, start, cells):
        # Cells of 8 pixels pooled over 16, so that the correlation falls off
        # gently when the target sits between two cells.
        reach = (POOL - CELL) // 2
        window = g.slice(features, start - reach, start + cells * CELL + reach)
        return g.op("AveragePool", [window], kernel_shape=[POOL, POOL], strides=[CELL, CELL])


def init_model(features):
    g = Graph("init")
    cells = features.cells(g, features.build(g, "template"), TEMPLATE_START, TEMPLATE_CELLS)
    # Zero mean per channel and unit norm overall, so that the update model's
    # correlation is a normalised cross-correlation.
    centred = g.op("Sub", [cells, g.op("ReduceMean", [cells], axes=[2, 3], keepdims=1)])
    # The total energy in every channel: OpenCV broadcasts a per-channel
    # divisor, not a single one.
    c = features.channels
    energy = g.op("ReduceMean", [g.op("Mul", [centred, centred])], axes=[2, 3], keepdims=1)
    total = g.op("Conv", [energy, g.const(np.ones((c, c, 1, 1), np.float32))], kernel_shape=[1, 1])
    cells_per_channel = TEMPLATE_CELLS * TEMPLATE_CELLS
    norm = g.op("Sqrt", [g.op("Add", [g.op("Mul", [total, g.const(float(cells_per_channel))]), g.const(1e-6)])])
    g.op("Div", [centred, norm], output="template_features")
    shape = [1, features.channels, TEMPLATE_CELLS, TEMPLATE_CELLS]
    side = features.template_side
    return make(g, "siamese_init", [("template", [1, 3, side, side])],
                [("template_features", shape)])


def update_model(features):
    g = Graph("update")
    c = features.channels
    k = TEMPLATE_CELLS
    cells = features.cells(g, features.build(g, "search"), SEARCH_START, SEARCH_CELLS)
    # Normalised cross-correlation of the template with every 8 x 8 window of
    # cells: an 11 x 11 map, one ring more than the response map.
    numerator = g.op("Conv", [cells, "template_features"], kernel_shape=[k, k])
    box = g.const(np.ones((c, 1, k, k), np.float32))
    sums = g.op("Conv", [cells, box], kernel_shape=[k, k], group=c)
    squares = g.op("Conv", [g.op("Mul", [cells, cells]), box], kernel_shape=[k, k], group=c)
    spread = g.op("Sub", [squares, g.op("Mul", [g.op("Mul", [sums, sums]), g.const(1.0 / (k * k))])])
    total = g.op("Conv", [spread, g.const(np.ones((1, c, 1, 1), np.float32))], kernel_shape=[1, 1])
    denominator = g.op("Sqrt", [g.op("Add", [g.op("Relu", [total]), g.const(100.0)])])
    ncc = g.op("Div", [numerator, denominator])

    inner = g.slice(ncc, 1, 1 + MAP_SIDE)
    logit = g.op("Mul", [g.op("Sub", [inner, g.const(features.logit_offset)]), g.const(features.logit_gain)])
    g.op("Concat", [logit] * len(ANCHOR_RATIOS), output="classification", axis=1)

    # Sub-cell position: the vertex of a parabola through a cell and its two
    # neighbours, half a cell at most, toward the larger neighbour where the
    # cell is no peak.
    def vertex(before, after):
        curve = g.op("Sub", [g.op("Add", [before, after]), g.op("Mul", [inner, g.const(2.0)])])
        # min(curve, 0) - eps, negative everywhere
        negative = g.op("Sub", [g.op("Neg", [g.op("Relu", [g.op("Neg", [curve])])]), g.const(1e-3)])
        ratio = g.op("Div", [g.op("Sub", [before, after]), g.op("Mul", [negative, g.const(2.0)])])
        # clip to [-0.5, 0.5] as relu(x + 0.5) - relu(x - 0.5) - 0.5
        low = g.op("Relu", [g.op("Add", [ratio, g.const(0.5)])])
        high = g.op("Relu", [g.op("Sub", [ratio, g.const(0.5)])])
        return g.op("Sub", [g.op("Sub", [low, high]), g.const(0.5)])

    rows = g.slice(ncc, 1, 1 + MAP_SIDE, axes=(2,))
    cols = g.slice(ncc, 1, 1 + MAP_SIDE, axes=(3,))
    offset_x = vertex(g.slice(rows, 0, MAP_SIDE, axes=(3,)), g.slice(rows, 2, 2 + MAP_SIDE, axes=(3,)))
    offset_y = vertex(g.slice(cols, 0, MAP_SIDE, axes=(2,)), g.slice(cols, 2, 2 + MAP_SIDE, axes=(2,)))

    sizes = anchors()
    per_anchor = len(sizes)
    inv_w = np.array([CELL / w for w, _ in sizes], np.float32).reshape(1, per_anchor, 1, 1)
    inv_h = np.array([CELL / h for _, h in sizes], np.float32).reshape(1, per_anchor, 1, 1)
    dx = g.op("Mul", [g.op("Concat", [offset_x] * per_anchor, axis=1), g.const(inv_w)])
    dy = g.op("Mul", [g.op("Concat", [offset_y] * per_anchor, axis=1), g.const(inv_h)])
    # Sizes: the network does not measure the target, so each anchor reports
    # the size that a target of the anchor's aspect has in the crop (the
    # tracker scales the crop to the target); the size and aspect penalty
    # then keeps the anchor nearest the target's current aspect.
    log_w = []
    log_h = []
    for w, h in sizes:
        aspect = h / w
        crop_w = TEMPLATE_SIDE / math.sqrt((1.5 + 0.5 * aspect) * (0.5 + 1.5 * aspect))
        log_w.append(math.log(crop_w / w))
        log_h.append(math.log(crop_w * aspect / h))
    zero = g.op("Mul", [dx, g.const(0.0)])
    dw = g.op("Add", [zero, g.const(np.array(log_w, np.float32).reshape(1, per_anchor, 1, 1))])
    dh = g.op("Add", [zero, g.const(np.array(log_h, np.float32).reshape(1, per_anchor, 1, 1))])
    g.op("Concat", [dx, dy, dw, dh], output="regression", axis=1)

    return make(g, "siamese_update",
                [("template_features", [1, c, k, k]),
                 ("search", [1, 3, features.search_side, features.search_side])],
                [("classification", [1, per_anchor, MAP_SIDE, MAP_SIDE]),
                 ("regression", [1, 4 * per_anchor, MAP_SIDE, MAP_SIDE])])


def make(g, name, inputs, outputs):
    graph = helper.make_graph(
        g.nodes, name,
        [helper.make_tensor_value_info(n, TensorProto.FLOAT, s) for n, s in inputs],
        [helper.make_tensor_value_info(n, TensorProto.FLOAT, s) for n, s in outputs],
        g.initializers)
    model = helper.make_model(graph, producer_name="make_models.py", opset_imports=[helper.make_opsetid("", OPSET)])
    onnx.checker.check_model(model)
    return model


def write(model, path):
    with open(path, "wb") as out:
        out.write(model.SerializeToString())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)),
                        help="folder to write the model files into (default: beside this script)")
    parser.add_argument("--variant", choices=["default", "alt", "wrong-shapes"], default="default",
                        help="weights to use (default: default)")
    args = parser.parse_args()
    if not os.path.isdir(args.out):
        print("make_models.py: %s: not a folder" % args.out, file=sys.stderr)
        return 1
    features = Features(args.variant)
    write(init_model(features), os.path.join(args.out, "SiamDW_127.om"))
    write(update_model(features), os.path.join(args.out, "SiamDW_198.om"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
