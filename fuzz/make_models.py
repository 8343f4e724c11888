#!/usr/bin/python3
"""Writes the hostile models the frame-sequence harness can put in place of
the default ones: the default saliency network with its score bias at +inf,
so every cell scores +inf while the distances stay those of the default
model; and the default saliency network with its distances negated, so
every cell's box has its corners crossed (x2 < x1, y2 < y1) at the default
scores. Deterministic; run from anywhere:

    /usr/bin/python3 fuzz/make_models.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "models"))

sys.dont_write_bytecode = True  # nothing written beside the default models
import make_models  # noqa: E402  (the default models' own maker, beside them)


def main():
    out = os.path.join(HERE, "models", "inf-scores")
    os.makedirs(out, exist_ok=True)
    features = make_models.Features("default", "saliency")
    features.saliency_bias = float("inf")
    make_models.write(make_models.saliency_model(features), os.path.join(out, "fear_aipp.omc"))

    out = os.path.join(HERE, "models", "crossed-boxes")
    os.makedirs(out, exist_ok=True)
    make_models.write(crossed_boxes(make_models.saliency_model(make_models.Features("default", "saliency"))),
                      os.path.join(out, "fear_aipp.omc"))
    return 0


def crossed_boxes(model):
    """The model with its distances output negated."""
    graph = model.graph
    for node in graph.node:
        node.output[:] = ["distances_uncrossed" if o == "distances" else o for o in node.output]
    graph.node.append(make_models.helper.make_node("Neg", ["distances_uncrossed"], ["distances"],
                                                   name="cross_distances"))
    make_models.onnx.checker.check_model(model)
    return model


if __name__ == "__main__":
    sys.exit(main())
