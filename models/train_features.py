#!/usr/bin/python3
"""Trains the feature bank of the default models and writes its weights.

The default Siamese and saliency models correlate a template with a search
region cell by cell (make_models.py); this script learns the filters they
correlate on: a 3 x 3 convolution of the RGB input at half its resolution, its
magnitude, and a 1 x 1 mix, trained so that the normalised cross-correlation of the cells peaks
where the target is and nowhere else (the logistic loss of a fully
convolutional Siamese tracker).

Pairs come from the four sequences the defaults are designed on (David,
DragonBaby, bag, boat1: a template from one frame, the search crop of a later
frame around the earlier position, as the tracker cuts them) and from the
still images of Debian's opencv-doc (one image, a random box, the search crop
shifted, scaled, blurred and recoloured). The other sequences are never read:
they are kept for judging.

    train_features.py [--sequences DIR] [--out FILE] [--steps N]

Needs Debian's python3-torch, python3-pil and python3-numpy; the weights it
writes are committed, so that making the models never trains. Seeds are fixed
and torch runs on a fixed number of threads, so a run repeats its result.
"""

import argparse
import glob
import math
import os
import sys

import numpy as np
import torch
import torch.nn.functional as F
from PIL import Image

DESIGN_SEQUENCES = ["David", "DragonBaby", "bag", "boat1"]
STILL_IMAGES = "/usr/share/doc/opencv-doc/examples/data"
TEMPLATE_SIDE = 127
SEARCH_SIDE = 198
CELL = 8
POOL = 16
TEMPLATE_CELLS = 8
TEMPLATE_START = 32
SEARCH_START = 28
SEARCH_CELLS = 18
MAP = SEARCH_CELLS - TEMPLATE_CELLS + 1  # 11: the response map and one ring
HIDDEN = 12
CHANNELS = 8
LOGIT_GAIN = 6.0
LOGIT_OFFSET = 0.5
MAX_SIDE = 768  # frames above this are scaled down, as the tracker's host does


def load_frame(path):
    image = Image.open(path).convert("RGB")
    scale = min(1.0, MAX_SIDE / max(image.size))
    if scale < 1.0:
        image = image.resize((int(image.size[0] * scale), int(image.size[1] * scale)), Image.BILINEAR)
    return np.asarray(image, dtype=np.float32), scale


def crop(image, cx, cy, side, out):
    """The square of side `side` centred at (cx, cy), resized bilinearly to
    out x out, planar RGB; outside the image the mean colour."""
    h, w, _ = image.shape
    coords = cx - side / 2.0 + (np.arange(out) + 0.5) * side / out - 0.5
    rows = cy - side / 2.0 + (np.arange(out) + 0.5) * side / out - 0.5
    x0 = np.floor(coords).astype(np.int64)
    y0 = np.floor(rows).astype(np.int64)
    fx = (coords - x0)[None, :, None]
    fy = (rows - y0)[:, None, None]
    inside = ((coords >= 0) & (coords <= w - 1))[None, :] & ((rows >= 0) & (rows <= h - 1))[:, None]
    xa = np.clip(x0, 0, w - 1)
    xb = np.clip(x0 + 1, 0, w - 1)
    ya = np.clip(y0, 0, h - 1)
    yb = np.clip(y0 + 1, 0, h - 1)
    top = image[ya][:, xa] * (1 - fx) + image[ya][:, xb] * fx
    bottom = image[yb][:, xa] * (1 - fx) + image[yb][:, xb] * fx
    result = top * (1 - fy) + bottom * fy
    result[~inside] = image.reshape(-1, 3).mean(axis=0)
    return result.transpose(2, 0, 1).astype(np.float32)


def context_side(w, h):
    p = (w + h) * 0.5
    return math.sqrt((w + p) * (h + p))


def read_boxes(path):
    boxes = []
    with open(path) as lines:
        for line in lines:
            values = [float(v) for v in line.replace(",", " ").replace("\t", " ").split()]
            if len(values) >= 4:
                boxes.append(values[:4])
    return boxes


def sequence_pairs(folder, rng, count):
    """Template and search crops of frame pairs up to 10 frames apart, and the
    target's displacement and scale in the search crop."""
    frames = sorted(glob.glob(os.path.join(folder, "img", "*.jpg")))
    boxes = read_boxes(os.path.join(folder, "groundtruth_rect.txt"))
    cache = {}
    pairs = []
    for _ in range(count):
        first = int(rng.integers(0, len(frames) - 1))
        second = min(len(frames) - 1, first + int(rng.integers(1, 11)))
        for index in (first, second):
            if index not in cache:
                cache[index] = load_frame(frames[index])
        image_a, scale = cache[first]
        image_b, _ = cache[second]
        xa, ya, wa, ha = [v * scale for v in boxes[first]]
        xb, yb, wb, hb = [v * scale for v in boxes[second]]
        side = context_side(wa, ha)
        template = crop(image_a, xa + wa / 2 - 1, ya + ha / 2 - 1, side, TEMPLATE_SIDE)
        # The previous position, with the tracker's own error on top.
        jitter = rng.normal(0.0, 0.08 * side, 2)
        cx = xa + wa / 2 - 1 + jitter[0]
        cy = ya + ha / 2 - 1 + jitter[1]
        search = crop(image_b, cx, cy, side * SEARCH_SIDE / TEMPLATE_SIDE, SEARCH_SIDE)
        k = TEMPLATE_SIDE / side
        shift = ((xb + wb / 2 - 1 - cx) * k, (yb + hb / 2 - 1 - cy) * k)
        pairs.append((template, search.astype(np.float32), shift))
        if len(cache) > 40:
            cache.clear()
    return pairs


def still_pairs(paths, rng, count):
    """One image, a random box, and the search crop of the same image moved,
    scaled, blurred and recoloured."""
    images = [load_frame(path)[0] for path in paths]
    pairs = []
    while len(pairs) < count:
        image = images[int(rng.integers(0, len(images)))]
        h, w, _ = image.shape
        bw = rng.uniform(0.1, 0.4) * w
        bh = bw * math.exp(rng.uniform(-0.7, 0.7))
        if bh > 0.6 * h or bw < 16 or bh < 16:
            continue
        cx = rng.uniform(bw / 2, w - bw / 2)
        cy = rng.uniform(bh / 2, h - bh / 2)
        side = context_side(bw, bh)
        template = crop(image, cx, cy, side, TEMPLATE_SIDE)
        zoom = math.exp(rng.uniform(-0.1, 0.1))
        move = rng.normal(0.0, 0.12 * side, 2)
        search_side = side * SEARCH_SIDE / TEMPLATE_SIDE * zoom
        search = crop(image, cx - move[0], cy - move[1], search_side, SEARCH_SIDE)
        search = search * rng.uniform(0.7, 1.3, (3, 1, 1)) + rng.uniform(-20, 20, (3, 1, 1))
        if rng.random() < 0.3:
            blur = np.array([1.0, 2.0, 1.0], np.float32) / 4.0
            search = np.apply_along_axis(lambda v: np.convolve(v, blur, mode="same"), 2, search)
            search = np.apply_along_axis(lambda v: np.convolve(v, blur, mode="same"), 1, search)
        k = SEARCH_SIDE / search_side
        pairs.append((template, np.clip(search, 0, 255).astype(np.float32), (move[0] * k, move[1] * k)))
    return pairs


class FeatureBank(torch.nn.Module):
    """The per-pixel features make_models.py builds into its graphs."""

    def __init__(self):
        super().__init__()
        self.first = torch.nn.Conv2d(3, HIDDEN, 3, padding=1)
        self.mix = torch.nn.Conv2d(HIDDEN, CHANNELS, 1, bias=False)

    def forward(self, image):
        half = F.avg_pool2d(image, 2, 2)
        return self.mix(torch.abs(self.first((half - 128.0) / 64.0)))


def cells(features, start, count):
    """Cells of CELL input pixels pooled over POOL, on features of half the
    input's resolution."""
    reach = (POOL - CELL) // 2
    first = (start - reach) // 2
    last = (start + count * CELL + reach) // 2
    return F.avg_pool2d(features[:, :, first:last, first:last], POOL // 2, CELL // 2)


def response(bank, template, search):
    """The normalised cross-correlation of the update model, for a batch:
    (B, MAP, MAP)."""
    t = cells(bank(template), TEMPLATE_START, TEMPLATE_CELLS)
    s = cells(bank(search), SEARCH_START, SEARCH_CELLS)
    k = TEMPLATE_CELLS
    t = t - t.mean(dim=(2, 3), keepdim=True)
    t = t / torch.sqrt((t * t).mean(dim=(2, 3), keepdim=True).sum(dim=1, keepdim=True) * k * k + 1e-6)
    batch, c = t.shape[0], t.shape[1]
    numerator = F.conv2d(s.reshape(1, batch * c, SEARCH_CELLS, SEARCH_CELLS), t, groups=batch)
    numerator = numerator.reshape(batch, MAP, MAP)
    box = torch.ones(c, 1, k, k)
    sums = F.conv2d(s, box, groups=c)
    squares = F.conv2d(s * s, box, groups=c)
    spread = (squares - sums * sums / (k * k)).sum(dim=1)
    return numerator / torch.sqrt(F.relu(spread) + 100.0)


def labels(shifts):
    """1 within one cell of the true shift, 0 beyond two, ignored between."""
    offsets = (torch.arange(MAP, dtype=torch.float32) - MAP // 2) * CELL
    dx = offsets[None, None, :] - shifts[:, 0, None, None]
    dy = offsets[None, :, None] - shifts[:, 1, None, None]
    distance = torch.sqrt(dx * dx + dy * dy)
    target = (distance <= CELL).float()
    weight = ((distance <= CELL) | (distance > 2 * CELL)).float()
    positives = (target * weight).sum(dim=(1, 2), keepdim=True).clamp(min=1.0)
    negatives = ((1 - target) * weight).sum(dim=(1, 2), keepdim=True).clamp(min=1.0)
    # Balanced: positives and negatives weigh the same per pair.
    weight = weight * (target / positives + (1 - target) / negatives) * 0.5
    return target, weight


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--sequences", default=os.path.join(here, "..", "..", "shared", "data", "sequences"))
    parser.add_argument("--out", default=os.path.join(here, "feature_weights.npz"))
    parser.add_argument("--steps", type=int, default=1500)
    parser.add_argument("--pairs", type=int, default=600, help="pairs per design sequence")
    args = parser.parse_args()

    torch.manual_seed(17)
    torch.set_num_threads(6)
    rng = np.random.default_rng(17)
    pairs = []
    for name in DESIGN_SEQUENCES:
        folder = os.path.join(args.sequences, name)
        if not os.path.isdir(folder):
            print("train_features.py: %s: no such sequence" % folder, file=sys.stderr)
            return 1
        pairs += sequence_pairs(folder, rng, args.pairs)
    stills = sorted(glob.glob(os.path.join(STILL_IMAGES, "*.jpg")) + glob.glob(os.path.join(STILL_IMAGES, "*.png")))
    pairs += still_pairs(stills, rng, len(pairs) // 2)
    print("%d pairs" % len(pairs), flush=True)
    # Kept as bytes: the crops are 0 ... 255 and far smaller so.
    templates = torch.tensor(np.stack([np.clip(p[0] + 0.5, 0, 255).astype(np.uint8) for p in pairs]))
    searches = torch.tensor(np.stack([np.clip(p[1] + 0.5, 0, 255).astype(np.uint8) for p in pairs]))
    shifts = torch.tensor(np.array([p[2] for p in pairs], np.float32))
    target, weight = labels(shifts)

    bank = FeatureBank()
    optimiser = torch.optim.Adam(bank.parameters(), lr=3e-3)
    schedule = torch.optim.lr_scheduler.CosineAnnealingLR(optimiser, args.steps)
    order = torch.Generator().manual_seed(17)
    for step in range(args.steps):
        batch = torch.randint(0, len(pairs), (32,), generator=order)
        correlation = response(bank, templates[batch].float(), searches[batch].float())
        logits = LOGIT_GAIN * (correlation - LOGIT_OFFSET)
        loss = (F.binary_cross_entropy_with_logits(logits, target[batch], reduction="none") * weight[batch]).sum()
        loss = loss / len(batch)
        optimiser.zero_grad()
        loss.backward()
        optimiser.step()
        schedule.step()
        if step % 100 == 0 or step == args.steps - 1:
            print("step %d loss %.4f" % (step, loss.item()), flush=True)

    np.savez(args.out, first_weight=bank.first.weight.detach().numpy().astype(np.float32),
             first_bias=bank.first.bias.detach().numpy().astype(np.float32),
             mix_weight=bank.mix.weight.detach().numpy().astype(np.float32))
    print("wrote %s" % args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
