#!/usr/bin/python3
"""Writes the default models of the neural trackers as ONNX files.

The networks compare a template with the search region by normalised
cross-correlation of feature cells (8 pixels for the Siamese models, 4 for the
saliency model) at three scales, the best scale chosen softly per cell. The
features are a hand-set bank of colour and oriented-gradient filters; their
weights and the gains were chosen on the design sequences alone (David,
DragonBaby, bag, boat1), so that the other sequences judge them. The same
inputs always give the same bytes.

    make_models.py [--out DIR] [--variant default|hand-set|learnt|alt|wrong-shapes]

default writes the files committed beside this script; hand-set writes the
earlier defaults (colour weighed as the gradients, a gentler Siamese logit);
learnt writes the saliency model on filters learnt by train_features.py from
feature_weights.npz, at half the input's resolution (on the design sequences
it did worse than the default); alt writes a second conforming pair with
other weights and another feature depth, to show that the trackers take any
model of the same layout; wrong-shapes writes models whose inputs have other
sides or order, which the service refuses.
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

    def __init__(self, variant, model):
        self.variant = variant
        self.template_side = TEMPLATE_SIDE
        self.search_side = SEARCH_SIDE
        if variant == "wrong-shapes":
            # Crops of other sides than the tracker makes: refused at load.
            self.template_side = 128
            self.search_side = 200
        # learnt: the saliency model's per-pixel filters learnt by
        # train_features.py, the rest of its graph as the default's.
        self.trained = None
        if variant == "learnt" and model == "saliency":
            self.trained = np.load(os.path.join(os.path.dirname(os.path.abspath(__file__)), "feature_weights.npz"))
        if variant != "alt":
            # |gx|, |gy|, two diagonals, red-green, yellow-blue, luminance
            self.orientation_weight = 0.25
            self.colour_weights = [1.0, 1.0]
            self.luma_weight = 0.5
            self.logit_gain = 6.0
            self.logit_offset = 0.5
            self.saliency_gain = 8.0
            self.saliency_bias = -1.0
            self.saliency_cell = 4
            self.saliency_template_cells = 13
            self.saliency_scales = [1.0 / 1.05, 1.0, 1.05]
            self.saliency_scale_preference = 0.9
            self.zooms = [1.0 / 1.07, 1.0, 1.07]
            self.scale_sharpness = 100.0
            self.scale_preference = 0.97
            if variant != "hand-set":
                # Chosen on the design sequences (David, DragonBaby, bag,
                # boat1) over the hand-set values above: colour weighs twice
                # the gradients, and the Siamese logit is steeper, which puts
                # more of the choice of cell on the match than on the window.
                self.colour_weights = [2.0, 2.0]
                self.logit_gain = 15.0
        else:
            # Gradients and luminance only, other gains.
            self.orientation_weight = 0.3
            self.colour_weights = []
            self.luma_weight = 0.8
            self.logit_gain = 8.0
            self.logit_offset = 0.55
            self.saliency_gain = 7.0
            self.saliency_bias = -0.5
            self.saliency_cell = 8
            self.saliency_template_cells = 7
            self.saliency_scales = [1.0]
            self.saliency_scale_preference = 1.0
            self.zooms = [1.0]
            self.scale_sharpness = 100.0
            self.scale_preference = 1.0
        # Features at half the input's resolution cost a quarter and still
        # see finer than the saliency model's cells. The Siamese models keep
        # full resolution: at half, a finely textured target no longer
        # matches clearly enough.
        self.half_resolution = self.trained is not None
        self.channels = 4 + len(self.colour_weights) + 1
        if self.trained is not None:
            self.channels = self.trained["mix_weight"].shape[0]

    def step(self):
        """Input pixels per feature pixel."""
        return 2 if self.half_resolution else 1

    def build(self, g, image):
        """image: (1, 3, H, W), 0..255 -> (1, C, H / step, W / step)."""
        if self.half_resolution:
            image = g.op("AveragePool", [image], kernel_shape=[2, 2], strides=[2, 2])
        if self.trained is not None:
            return self.build_trained(g, image)
        # Oriented gradient energies of the grey level, |gx|, |gy|,
        # |gx + gy| / sqrt 2 and |gx - gy| / sqrt 2 as four 3 x 3 filters of
        # one plane; colour and luminance are per pixel. Filtering the one
        # grey plane costs a fraction of filtering all three.
        grey = np.full((1, 3, 1, 1), 1.0 / 3.0, np.float32)
        plane = g.op("Conv", [image, g.const(grey)], kernel_shape=[1, 1])
        sobel_x = np.array([[-1, 0, 1], [-2, 0, 2], [-1, 0, 1]], np.float32)
        sobel_y = sobel_x.T.copy()
        r = 1.0 / math.sqrt(2.0)
        oriented = np.stack([(a * sobel_x + b * sobel_y) * self.orientation_weight
                             for a, b in [(1, 0), (0, 1), (r, r), (r, -r)]])[:, None, :, :]
        energy = g.op("Abs", [g.op("Conv", [plane, g.const(oriented)], kernel_shape=[3, 3], pads=[1, 1, 1, 1])])
        colour = [np.array([0.5, -0.5, 0.0], np.float32), np.array([0.25, 0.25, -0.5], np.float32)]
        pixel = [weight * mix for weight, mix in zip(self.colour_weights, colour)]
        pixel.append(self.luma_weight * np.full((3,), 1.0 / 3.0, np.float32))
        rest = g.op("Conv", [image, g.const(np.stack(pixel)[:, :, None, None])], kernel_shape=[1, 1])
        return g.op("Concat", [energy, rest], axis=1)

    def build_trained(self, g, image):
        """The learnt bank: |3 x 3 filters of (image - 128) / 64| mixed by a
        1 x 1 convolution. The normalisation is folded into the filters."""
        weight = self.trained["first_weight"].astype(np.float64)
        bias = self.trained["first_bias"].astype(np.float64) - 2.0 * weight.sum(axis=(1, 2, 3))
        first = g.op("Conv", [image, g.const((weight / 64.0).astype(np.float32)), g.const(bias.astype(np.float32))],
                     kernel_shape=[3, 3], pads=[1, 1, 1, 1])
        return g.op("Conv", [g.op("Abs", [first]), g.const(self.trained["mix_weight"])], kernel_shape=[1, 1])

    def cells_of(self, g, image, start, cells):
        """The Siamese cells of an image: the filters run only over the
        pixels the cells pool and the one-pixel ring the 3 x 3 filters read,
        which gives the same values for a fraction of the work."""
        if self.half_resolution:
            return self.cells(g, self.build(g, image), start, cells)
        reach = (POOL - CELL) // 2
        first = start - reach - 1
        window = g.slice(image, first, start + cells * CELL + reach + 1)
        return self.cells(g, self.build(g, window), start - first, cells)

    def cells(self, g, features, start, cells, cell=CELL, pool=POOL):
        # Cells of 8 pixels pooled over 16 (saliency: 4 over 8), so that the
        # correlation falls off gently when the target sits between two cells.
        # Positions are in input pixels; learnt features have half as many.
        reach = (pool - cell) // 2
        step = self.step()
        first = (start - reach) // step
        last = (start + cells * cell + reach) // step
        window = g.slice(features, first, last)
        return g.op("AveragePool", [window], kernel_shape=[pool // step, pool // step],
                    strides=[cell // step, cell // step])


def normalised_template(g, cells, c, k, output):
    """Zero mean per channel and unit norm overall, so that the correlation
    with it is a normalised cross-correlation."""
    centred = g.op("Sub", [cells, g.op("ReduceMean", [cells], axes=[2, 3], keepdims=1)])
    # The total energy in every channel: OpenCV broadcasts a per-channel
    # divisor, not a single one.
    energy = g.op("ReduceMean", [g.op("Mul", [centred, centred])], axes=[2, 3], keepdims=1)
    total = g.op("Conv", [energy, g.const(np.ones((c, c, 1, 1), np.float32))], kernel_shape=[1, 1])
    norm = g.op("Sqrt", [g.op("Add", [g.op("Mul", [total, g.const(float(k * k))]), g.const(1e-6)])])
    return g.op("Div", [centred, norm], output=output)


def correlation(g, cells, template, c, k, denominator=None):
    """Normalised cross-correlation of a normalised k x k template with every
    k x k window of cells (a Conv whose weights are the template). The
    denominator depends on the cells alone: templates correlated with the
    same cells share it."""
    numerator = g.op("Conv", [cells, template], kernel_shape=[k, k])
    return g.op("Div", [numerator, denominator or window_norm(g, cells, c, k)])


def window_norm(g, cells, c, k):
    """The spread of every k x k window of cells, the denominator of the
    normalised cross-correlation: k^2 (mean of the squares summed over the
    channels - the squared means summed), the means by separable pooling,
    which costs far less than a k x k filter per channel."""

    def window_mean(x):
        rows = g.op("AveragePool", [x], kernel_shape=[k, 1])
        return g.op("AveragePool", [rows], kernel_shape=[1, k])

    ones = g.const(np.ones((1, c, 1, 1), np.float32))
    squares = g.op("Conv", [g.op("Mul", [cells, cells]), ones], kernel_shape=[1, 1])
    means = window_mean(cells)
    squared_means = g.op("Conv", [g.op("Mul", [means, means]), ones], kernel_shape=[1, 1])
    total = g.op("Mul", [g.op("Sub", [window_mean(squares), squared_means]), g.const(float(k * k))])
    # The constant keeps flat windows, whose spread is noise, near zero.
    return g.op("Sqrt", [g.op("Add", [g.op("Relu", [total]), g.const(100.0)])])


def init_model(features):
    g = Graph("init")
    cells = features.cells_of(g, "template", TEMPLATE_START, TEMPLATE_CELLS)
    normalised_template(g, cells, features.channels, TEMPLATE_CELLS, "template_features")
    shape = [1, features.channels, TEMPLATE_CELLS, TEMPLATE_CELLS]
    side = features.template_side
    return make(g, "siamese_init", [("template", [1, 3, side, side])],
                [("template_features", shape)])


def vertex(g, before, centre, after):
    """Sub-cell position: the vertex of a parabola through a cell and its two
    neighbours, half a cell at most, toward the larger neighbour where the
    cell is no peak."""
    curve = g.op("Sub", [g.op("Add", [before, after]), g.op("Mul", [centre, g.const(2.0)])])
    # min(curve, 0) - eps, negative everywhere
    negative = g.op("Sub", [g.op("Neg", [g.op("Relu", [g.op("Neg", [curve])])]), g.const(1e-3)])
    ratio = g.op("Div", [g.op("Sub", [before, after]), g.op("Mul", [negative, g.const(2.0)])])
    # clip to [-0.5, 0.5] as relu(x + 0.5) - relu(x - 0.5) - 0.5
    low = g.op("Relu", [g.op("Add", [ratio, g.const(0.5)])])
    high = g.op("Relu", [g.op("Sub", [ratio, g.const(0.5)])])
    return g.op("Sub", [g.op("Sub", [low, high]), g.const(0.5)])


class ScaleChoice:
    """A soft choice per cell among responses at several scales, one channel
    per scale: weights exp(sharpness (match - 1)), a slight preference for
    the unchanged size, and a floor so that cells that match at no scale do
    not divide 0 by 0. The sums over the scales are 1 x 1 convolutions."""

    def __init__(self, g, matches, unchanged, sharpness, preference, side):
        self.g = g
        self.count = len(unchanged)
        self.side = side
        exponent = g.op("Mul", [g.op("Sub", [matches, g.const(1.0)]), g.const(sharpness)])
        weights = g.op("Add", [g.op("Exp", [exponent]), g.const(1e-20)])
        if not all(unchanged):
            # Constants of the full shape: OpenCV's element-wise layers
            # broadcast little.
            preferences = [1.0 if same else preference for same in unchanged]
            weights = g.op("Mul", [weights, g.const(self.planes(preferences))])
        self.weights = weights
        self.total = self.sum(weights, [1.0] * self.count)

    def planes(self, values):
        """A constant of one plane per scale, each filled with its value."""
        return np.array(values, np.float32).reshape(1, self.count, 1, 1) * np.ones((1, 1, self.side, self.side),
                                                                                  np.float32)

    def sum(self, x, factors):
        return self.g.op("Conv", [x, self.g.const(np.array(factors, np.float32).reshape(1, self.count, 1, 1))],
                         kernel_shape=[1, 1])

    def blend(self, values):
        if self.count == 1:
            return values
        return self.g.op("Div", [self.sum(self.g.op("Mul", [values, self.weights]), [1.0] * self.count), self.total])

    def blend_constants(self, values):
        """The blend of one constant per scale."""
        return self.g.op("Div", [self.sum(self.weights, values), self.total])


def stack(g, tensors):
    return tensors[0] if len(tensors) == 1 else g.op("Concat", tensors, axis=1)


def search_response(g, features, zoom):
    """The correlation of every cell of an 11 x 11 map, one ring more than
    the response map, with the search crop zoomed by zoom about its centre
    (the target's size divided by zoom)."""
    search = "search"
    start = SEARCH_START
    if zoom != 1.0:
        search = g.op("Resize", ["search", g.const(np.zeros((0,), np.float32)), g.const([1.0, 1.0, zoom, zoom])],
                      mode="linear", coordinate_transformation_mode="half_pixel")
        # Keep the cells centred on where the crop centre went.
        centre = (SEARCH_SIDE - 1) / 2.0
        start += int(round((centre + 0.5) * zoom - 0.5 - centre))
    cells = features.cells_of(g, search, start, SEARCH_CELLS)
    return correlation(g, cells, "template_features", features.channels, TEMPLATE_CELLS)


def update_model(features):
    g = Graph("update")
    c = features.channels
    k = TEMPLATE_CELLS

    # One response per scale of the target, one channel each, so that what
    # follows runs once for all of them; each cell takes a soft choice of the
    # best-matching scale.
    zooms = features.zooms
    responses = stack(g, [search_response(g, features, zoom) for zoom in zooms])
    inner = g.slice(responses, 1, 1 + MAP_SIDE)
    rows = g.slice(responses, 1, 1 + MAP_SIDE, axes=(2,))
    cols = g.slice(responses, 1, 1 + MAP_SIDE, axes=(3,))
    offset_x = vertex(g, g.slice(rows, 0, MAP_SIDE, axes=(3,)), inner, g.slice(rows, 2, 2 + MAP_SIDE, axes=(3,)))
    offset_y = vertex(g, g.slice(cols, 0, MAP_SIDE, axes=(2,)), inner, g.slice(cols, 2, 2 + MAP_SIDE, axes=(2,)))
    choice = ScaleChoice(g, inner, [zoom == 1.0 for zoom in zooms], features.scale_sharpness,
                         features.scale_preference, MAP_SIDE)
    # In a zoomed crop the match lies at (grid + 8 offset); in the crop at
    # that divided by zoom.
    grid = np.arange(MAP_SIDE, dtype=np.float32) * CELL - CELL * (MAP_SIDE // 2)
    shift = np.stack([grid * (1.0 / zoom - 1.0) for zoom in zooms]).reshape(1, len(zooms), 1, MAP_SIDE)
    ones = np.ones((1, len(zooms), MAP_SIDE, MAP_SIDE), np.float32)
    step = g.const(choice.planes([CELL / zoom for zoom in zooms]))
    x = g.op("Add", [g.op("Mul", [offset_x, step]), g.const(ones * shift)])
    y = g.op("Add", [g.op("Mul", [offset_y, step]), g.const(ones * shift.transpose(0, 1, 3, 2))])
    ncc = choice.blend(inner)
    position_x = choice.blend(x)
    position_y = choice.blend(y)
    log_scale = choice.blend_constants([-math.log(zoom) for zoom in zooms])

    logit = g.op("Mul", [g.op("Sub", [ncc, g.const(features.logit_offset)]), g.const(features.logit_gain)])
    sizes = anchors()
    per_anchor = len(sizes)
    g.op("Concat", [logit] * per_anchor, output="classification", axis=1)

    inv_w = np.array([1.0 / w for w, _ in sizes], np.float32).reshape(1, per_anchor, 1, 1)
    inv_h = np.array([1.0 / h for _, h in sizes], np.float32).reshape(1, per_anchor, 1, 1)
    dx = g.op("Mul", [g.op("Concat", [position_x] * per_anchor, axis=1), g.const(inv_w)])
    dy = g.op("Mul", [g.op("Concat", [position_y] * per_anchor, axis=1), g.const(inv_h)])
    # Sizes: the network does not measure the target's extent, so each anchor
    # reports the size that a target of the anchor's aspect has in the crop
    # (the tracker scales the crop to the target), times the scale found; the
    # size and aspect penalty then keeps the anchor nearest the target's
    # current aspect.
    log_w = []
    log_h = []
    for w, h in sizes:
        aspect = h / w
        crop_w = TEMPLATE_SIDE / math.sqrt((1.5 + 0.5 * aspect) * (0.5 + 1.5 * aspect))
        log_w.append(math.log(crop_w / w))
        log_h.append(math.log(crop_w * aspect / h))
    scale5 = g.op("Concat", [log_scale] * per_anchor, axis=1)
    dw = g.op("Add", [scale5, g.const(np.array(log_w, np.float32).reshape(1, per_anchor, 1, 1))])
    dh = g.op("Add", [scale5, g.const(np.array(log_h, np.float32).reshape(1, per_anchor, 1, 1))])
    g.op("Concat", [dx, dy, dw, dh], output="regression", axis=1)

    return make(g, "siamese_update",
                [("template_features", [1, c, k, k]),
                 ("search", [1, 3, features.search_side, features.search_side])],
                [("classification", [1, per_anchor, MAP_SIDE, MAP_SIDE]),
                 ("regression", [1, 4 * per_anchor, MAP_SIDE, MAP_SIDE])])


# Saliency: the service prepares a 256 x 256 search input (5 times the box)
# and a 128 x 128 template input (1.4 times the box), both normalised to
# (RGB - mean) / about 58.
SALIENCY_SEARCH = 256
SALIENCY_TEMPLATE = 128
SALIENCY_GRID = 16  # output cells of 16 pixels
SALIENCY_UNSCALE = 57.5  # back to about 0..255, the scale the features are tuned for
SALIENCY_MEANS = [123.0, 117.0, 104.0]  # the service's channel means
# Template pixels to search pixels: 128 / 1.4 and 256 / 5 pixels per box side.
SALIENCY_RESCALED = 72  # 128 * (51.2 / 91.43) = 71.7
SALIENCY_HALF_BOX = SALIENCY_SEARCH / 5.0 / 2.0


def saliency_model(features):
    g = Graph("saliency")
    c = features.channels
    # Cells of `cell` pixels pooled over twice that; the template spans k
    # cells, about the 51 pixels the box takes in the search input.
    cell = features.saliency_cell
    pool = 2 * cell
    k = features.saliency_template_cells
    map_side = SALIENCY_SEARCH // cell  # correlation map, window u centred at cell u + cell / 2
    reach = (pool - cell) // 2
    per_cell = SALIENCY_GRID // cell

    def unscaled(name):
        value = g.op("Mul", [name, g.const(SALIENCY_UNSCALE)])
        if features.trained is None:
            return value
        # The learnt filters take RGB as it was, black 0.
        return g.op("Add", [value, g.const(np.array(SALIENCY_MEANS, np.float32).reshape(1, 3, 1, 1))])

    # Search: window u of the map has its centre at cell u + cell / 2. Cell j
    # spans cell j + first - reach ... + pool of the padded features, its
    # centre at cell j + first + cell / 2 - pad in the input; window u is
    # centred on cell u + k // 2, which gives first = pad - cell (k // 2).
    search = features.build(g, unscaled("search"))
    pad = (k // 2) * cell + reach
    fpad = pad // features.step()
    padded = g.op("Pad", [search, g.const([0, 0, fpad, fpad, 0, 0, fpad, fpad], np.int64)], mode="constant")
    cells_needed = map_side + k - 1
    first = pad - (k // 2) * cell
    search_cells = features.cells(g, padded, first, cells_needed, cell, pool)

    centres = np.arange(map_side, dtype=np.float32) * cell + cell / 2.0
    grid_x = np.tile(centres, (map_side, 1)).reshape(1, 1, map_side, map_side)
    grid_y = grid_x.transpose(0, 1, 3, 2).copy()

    # Over the cell's windows and half a cell around them, so that a peak on
    # the border of two cells is placed the same from either.
    def spread(x):
        margin = per_cell // 2
        return g.op("AveragePool", [x], kernel_shape=[2 * per_cell, 2 * per_cell], strides=[per_cell, per_cell],
                    pads=[margin, margin, margin, margin])

    # The template at search scale (its box 51 pixels), and as if the target
    # had grown or shrunk: its centre k x k cells correlated with the search.
    template_unscaled = unscaled("template")
    templates = []
    for size in features.saliency_scales:
        zoom = SALIENCY_RESCALED / float(SALIENCY_TEMPLATE) * size
        rescaled = g.op("Resize", [template_unscaled, g.const(np.zeros((0,), np.float32)),
                                   g.const([1.0, 1.0, zoom, zoom])],
                        mode="linear", coordinate_transformation_mode="half_pixel")
        start = int(round(SALIENCY_TEMPLATE / 2.0 * zoom)) - (k * cell) // 2
        template_cells = features.cells(g, features.build(g, rescaled), start, k, cell, pool)
        templates.append(normalised_template(g, template_cells, c, k, g.name("template_features")))
    # All scales in one convolution, one output channel each: the search
    # cells are read once instead of once per scale.
    # OpenCV broadcasts over channels only for constants: the denominator is
    # repeated per scale, the grids are constants with one plane per scale.
    scales = len(templates)
    stacked = templates[0] if scales == 1 else g.op("Concat", templates, axis=0)
    denominator = window_norm(g, search_cells, c, k)
    if scales > 1:
        denominator = g.op("Concat", [denominator] * scales, axis=1)
    all_ncc = correlation(g, search_cells, stacked, c, k, denominator)
    grid_x = g.const(np.repeat(grid_x, scales, axis=1))
    grid_y = g.const(np.repeat(grid_y, scales, axis=1))
    # Per output cell and scale (still one channel each): the best
    # correlation and a soft arg-max of the window centres.
    all_best = g.op("MaxPool", [all_ncc], kernel_shape=[per_cell, per_cell], strides=[per_cell, per_cell])
    weight = g.op("Exp", [g.op("Mul", [g.op("Sub", [all_ncc, g.const(1.0)]), g.const(40.0)])])
    total = spread(weight)
    all_x = g.op("Div", [spread(g.op("Mul", [weight, grid_x])), total])
    all_y = g.op("Div", [spread(g.op("Mul", [weight, grid_y])), total])

    sizes = features.saliency_scales
    choice = ScaleChoice(g, all_best, [size == 1.0 for size in sizes], features.scale_sharpness,
                         features.saliency_scale_preference, SALIENCY_GRID)
    best = choice.blend(all_best)
    centre_x = choice.blend(all_x)
    centre_y = choice.blend(all_y)
    half = choice.blend_constants([SALIENCY_HALF_BOX * size for size in sizes])
    g.op("Add", [g.op("Mul", [best, g.const(features.saliency_gain)]), g.const(features.saliency_bias)],
         output="scores")

    refs = np.arange(SALIENCY_GRID, dtype=np.float32) * SALIENCY_GRID
    ref_x = g.const(np.tile(refs, (SALIENCY_GRID, 1)).reshape(1, 1, SALIENCY_GRID, SALIENCY_GRID))
    ref_y = g.const(np.tile(refs, (SALIENCY_GRID, 1)).T.copy().reshape(1, 1, SALIENCY_GRID, SALIENCY_GRID))
    left = g.op("Add", [g.op("Sub", [ref_x, centre_x]), half])
    top = g.op("Add", [g.op("Sub", [ref_y, centre_y]), half])
    right = g.op("Add", [g.op("Sub", [centre_x, ref_x]), half])
    bottom = g.op("Add", [g.op("Sub", [centre_y, ref_y]), half])
    planes = g.op("Concat", [left, top, right, bottom], axis=1)
    cells_last = g.op("Transpose", [planes], perm=[0, 2, 3, 1])
    cells = SALIENCY_GRID * SALIENCY_GRID
    g.op("Reshape", [cells_last, g.const([1, 1, cells, 4], np.int64)], output="distances")
    inputs = [("search", [1, 3, SALIENCY_SEARCH, SALIENCY_SEARCH]),
              ("template", [1, 3, SALIENCY_TEMPLATE, SALIENCY_TEMPLATE])]
    if features.variant == "wrong-shapes":
        inputs.reverse()  # the template first: refused at load
    return make(g, "saliency", inputs,
                [("distances", [1, 1, cells, 4]), ("scores", [1, 1, SALIENCY_GRID, SALIENCY_GRID])])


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
    parser.add_argument("--variant", choices=["default", "hand-set", "learnt", "alt", "wrong-shapes"],
                        default="default",
                        help="weights to use (default: default)")
    args = parser.parse_args()
    if not os.path.isdir(args.out):
        print("make_models.py: %s: not a folder" % args.out, file=sys.stderr)
        return 1
    siamese = Features(args.variant, "siamese")
    write(init_model(siamese), os.path.join(args.out, "SiamDW_127.om"))
    write(update_model(siamese), os.path.join(args.out, "SiamDW_198.om"))
    write(saliency_model(Features(args.variant, "saliency")), os.path.join(args.out, "fear_aipp.omc"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
