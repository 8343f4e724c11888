#!/usr/bin/python3
"""Writes the hostile models the frame-sequence harness can put in place of
the default ones: the default saliency network with its score bias at +inf,
so every cell scores +inf while the distances stay those of the default
model. Deterministic; run from anywhere:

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
    return 0


if __name__ == "__main__":
    sys.exit(main())
