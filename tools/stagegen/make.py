#!/usr/bin/env python3
"""Writes the subway level group: its materials, props and stage templates (levels 31 to 50).

    python3 tools/stagegen/make.py

Each design is a function of `s`, the side it leaves by (+1 right, -1 left), so that a level can alternate
its turns; the stage files are named after the design and the side.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import greenhouse  # noqa: E402
from stagekit import Stage, box, instance, merged, part_box, wall_button, write_json  # noqa: E402

M = {"floor": "subway_floor", "wall": "subway_wall", "trim": "subway_trim", "prop": "subway_prop",
     "accent": "subway_accent"}

MATERIALS = {
    "subway_wall": ("#e6edf2", 0.25, None),      # white glazed tile
    "subway_floor": ("#66717f", 0.1, None),      # slate concrete
    "subway_trim": ("#2f5d8c", 0.3, None),       # the line's blue tile band
    "subway_prop": ("#c4ccd6", 0.45, None),      # brushed steel
    "subway_accent": ("#f5c431", 0.2, [0.25, 0.2, 0.02]),  # yellow platform edge and signs
    "subway_track": ("#4c4f57", 0.05, None),     # track bed
    "subway_lamp": ("#fff6df", 0.1, [0.8, 0.76, 0.62]),   # strip lights
    "subway_train": ("#d9e2ea", 0.5, None),      # train body
    "greenhouse_glass": ("#dcefdc", 0.35, None),
    "greenhouse_floor": ("#c7875d", 0.08, None),  # terracotta tiles
    "greenhouse_trim": ("#f7f7f2", 0.3, None),    # white glazing bars
    "greenhouse_prop": ("#7a5a44", 0.1, None),    # wooden planters
    "greenhouse_accent": ("#ee7aa6", 0.2, [0.2, 0.06, 0.1]),  # flowers
    "greenhouse_leaf": ("#5f9e4e", 0.15, None),
}


def write_materials():
    for name, (color, gloss, emission) in MATERIALS.items():
        m = {"name": name, "shader": "lit", "color": color, "glossiness": gloss}
        if emission:
            m["emission"] = emission
        write_json("materials/%s.json" % name, m)


# Props of the subway: low-poly merged meshes, one renderer per material.
def write_props():
    pillar = merged("Subway Pillar", (0, 0, 0), [
        part_box((0, 1.6, 0), (0.5, 3.2, 0.5), rounded=0.04)], "subway_wall", collider=((0, 1.6, 0), (0.5, 3.2, 0.5)))
    pillar["children"] = [merged("Band", (0, 0, 0), [part_box((0, 1.2, 0), (0.54, 0.3, 0.54), rounded=0.02),
                                                       part_box((0, 0.08, 0), (0.56, 0.16, 0.56))],
                                 "subway_trim")]
    write_json("prefabs/props/subway_pillar.json", pillar)

    bench = merged("Subway Bench", (0, 0, 0), [
        part_box((0, 0.42, 0), (1.6, 0.08, 0.45), rounded=0.02),
        part_box((0, 0.75, 0.2), (1.6, 0.5, 0.06), rounded=0.02)], "subway_trim",
        collider=((0, 0.45, 0.05), (1.6, 0.9, 0.5)))
    bench["children"] = [merged("Legs", (0, 0, 0), [part_box((-0.65, 0.2, 0), (0.08, 0.4, 0.4)),
                                                     part_box((0.65, 0.2, 0), (0.08, 0.4, 0.4))], "subway_prop")]
    write_json("prefabs/props/subway_bench.json", bench)

    gate = merged("Subway Turnstile", (0, 0, 0), [
        part_box((0, 0.5, 0), (0.3, 1.0, 0.9), rounded=0.05)], "subway_prop",
        collider=((0, 0.5, 0), (0.3, 1.0, 0.9)))
    gate["children"] = [merged("Arm", (0, 0, 0), [part_box((0.35, 0.85, 0), (0.5, 0.06, 0.06))], "subway_accent"),
                        merged("Top", (0, 0, 0), [part_box((0, 1.02, 0), (0.32, 0.05, 0.92))], "subway_trim")]
    write_json("prefabs/props/subway_turnstile.json", gate)

    # A train car standing at the platform: a long box with windows and doors drawn on the side that faces
    # the platform (+x), its roof a ledge to stand on.
    car_parts = [part_box((0, 1.15, 0), (2.6, 1.9, 10.0), rounded=0.12)]
    train = merged("Subway Train", (0, 0, 0), car_parts, "subway_train",
                   collider=((0, 1.1, 0), (2.6, 2.2, 10.0)))
    windows = [part_box((1.31, 1.5, z), (0.03, 0.6, 1.3), color="#7d8fa6") for z in (-3.6, -1.2, 1.2, 3.6)]
    doors = [part_box((1.31, 1.05, z), (0.03, 1.7, 1.0), color="#b8c3cf") for z in (-2.4, 0.0, 2.4)]
    stripe = [part_box((1.31, 0.75, 0), (0.03, 0.2, 10.0))]
    train["children"] = [
        merged("Glass", (0, 0, 0), windows + doors, "subway_prop"),
        merged("Stripe", (0, 0, 0), stripe, "subway_trim"),
        merged("Undercarriage", (0, 0, 0), [part_box((0, 0.1, 0), (2.2, 0.2, 9.6))], "subway_track"),
    ]
    write_json("prefabs/props/subway_train.json", train)

    sign = merged("Subway Sign", (0, 0, 0), [part_box((0, 0, 0), (1.8, 0.5, 0.08), rounded=0.03)], "subway_trim")
    sign["children"] = [merged("Lettering", (0, 0, 0), [part_box((-0.35, 0.0, -0.045), (0.9, 0.14, 0.01)),
                                                       part_box((0.6, 0.0, -0.045), (0.26, 0.26, 0.01))],
                               "subway_wall"),
                        merged("Roundel", (0, 0, 0), [part_box((0.6, 0.0, -0.05), (0.18, 0.18, 0.01))],
                               "subway_accent")]
    write_json("prefabs/props/subway_sign.json", sign)


def dress_walls(st, hw, length, height, skip_side=None, skip_range=None):
    """The blue tile band and strip lights along both walls, broken by the exit door."""
    for x, name in ((-hw + 0.02, "Left"), (hw - 0.02, "Right")):
        spans = [(-2.0, length)]
        if skip_side == name and skip_range:
            spans = [(-2.0, skip_range[0]), (skip_range[1], length)]
        for i, (a, b) in enumerate(spans):
            if b - a < 0.2:
                continue
            st.add(box("%s Band %d" % (name, i + 1), (x, 1.25, (a + b) / 2), (0.04, 0.28, b - a), "subway_trim",
                       collider=False))
    st.add(box("Far Band", (0, 1.25, length - 0.02), (2 * hw, 0.28, 0.04), "subway_trim", collider=False))
    # Beams across the top with lamps under them: a ceiling without the shade a closed one would cast.
    for i, z in enumerate(range(2, int(length) + 1, 4)):
        st.add(box("Beam %d" % (i + 1), (0, height - 0.12, z), (2 * hw, 0.24, 0.3), "subway_trim", collider=False))
        st.add(box("Lamp %d" % (i + 1), (0, height - 0.26, z), (1.6, 0.05, 0.14), "subway_lamp", collider=False))


def new_stage(file, title, s, width, length, door_z=None, height=4.0):
    st = Stage(file + ("_r" if s > 0 else "_l"), title + (" Right" if s > 0 else " Left"), M)
    st.room(width, length, height=height, exit="right" if s > 0 else "left", door_z=door_z)
    side = "Right" if s > 0 else "Left"
    dz = st.door_z
    dress_walls(st, width / 2, length, height, side, (dz - 1.3, dz + 1.3))
    return st


def platform(s):
    """A breather: two commuters on a platform beside the tracks."""
    st = new_stage("subway_platform", "Subway Platform", s, 8, 14)
    # The track bed along the far side from the exit, the yellow edge line beside it.
    st.add(box("Track Bed", (-s * 3.0, 0.01, 6), (2.0, 0.02, 16), "subway_track", collider=False))
    st.add(merged("Rails", (-s * 3.0, 0.0, 6), [part_box((-0.45, 0.05, 0), (0.08, 0.08, 16)),
                                                   part_box((0.45, 0.05, 0), (0.08, 0.08, 16))], "subway_prop"))
    st.add(box("Edge Line", (-s * 1.9, 0.012, 6), (0.2, 0.02, 16), "subway_accent", collider=False))
    st.add(instance("prefabs/props/subway_pillar", "Pillar 1", (s * 2.7, 0, 3.5)))
    st.add(instance("prefabs/props/subway_pillar", "Pillar 2", (s * 2.7, 0, 8.0)))
    st.add(instance("prefabs/props/subway_bench", "Bench", (s * 3.5, 0, 5.8), yaw=s * 90))
    st.add(instance("prefabs/props/subway_sign", "Sign", (0.6 * s, 2.7, 13.9)))
    st.foe("standing", "Enemy Left", (-0.9, 0, 6.6))
    st.foe("standing", "Enemy Right", (1.3, 0, 9.4))
    return st


def mezzanine(s, armed=True):
    """Enemies up on a mezzanine at the back, one on the floor in front of its stairs."""
    st = new_stage("subway_mezzanine", "Subway Mezzanine", s, 9, 15, door_z=6.6)
    st.add(box("Deck", (0, 0.7, 12.0), (9.0, 1.4, 6.0), "subway_wall"))
    st.add(box("Deck Edge", (0, 1.36, 8.98), (9.0, 0.1, 0.06), "subway_accent", collider=False))
    st.add(box("Deck Band", (0, 0.7, 8.97), (9.0, 0.3, 0.04), "subway_trim", collider=False))
    st.add(merged("Rail", (0, 1.4, 9.15), [part_box((0, 0.9, 0), (9.0, 0.06, 0.06))] +
                  [part_box((x, 0.45, 0), (0.05, 0.9, 0.05)) for x in (-4.2, -2.1, 2.1, 4.2)], "subway_prop"))
    # Stairs up to the deck at the side away from the exit.
    steps = [part_box((0, 1.4 * (k + 1) / 8 / 2, 8.8 - 0.3 * (7 - k)), (1.4, 1.4 * (k + 1) / 8, 0.3))
             for k in range(8)]
    st.add(merged("Stairs", (-s * 3.7, 0, 0), steps, "subway_prop", collider=((0, 0.7, 7.75), (1.4, 1.4, 2.4))))
    st.add(instance("prefabs/props/subway_sign", "Sign", (-s * 1.2, 2.9, 14.9)))
    st.foe("standing", "Enemy Floor", (0.1 * s, 0, 6.2))
    st.foe("standing", "Enemy Deck Left", (-1.5 * s, 1.4, 10.8))
    st.foe("armed" if armed else "standing", "Enemy Deck Gunner", (1.9 * s, 1.4, 11.8))
    return st


def ticket_hall(s):
    """Ticket counters and a row of turnstiles to hide behind."""
    st = new_stage("subway_tickets", "Subway Ticket Hall", s, 8, 14, door_z=12.2)
    # The counter stands left and the gates right whichever way the hall is left, so that the gun in the
    # lower right corner never hides the nearer guard.
    st.add(box("Counter", (-2.0, 0.5, 6.9), (1.8, 1.0, 0.6), "subway_trim", rounded=0.04))
    st.add(box("Counter Top", (-2.0, 1.03, 6.9), (1.9, 0.06, 0.7), "subway_prop", collider=False))
    for i, x in enumerate((1.7, 2.4, 3.1)):
        st.add(instance("prefabs/props/subway_turnstile", "Turnstile %d" % (i + 1), (x, 0, 9.2)))
    st.add(instance("prefabs/props/subway_sign", "Sign", (-1.5 * s, 2.7, 13.9)))
    st.foe("standing", "Enemy Counter", (-1.6, 0, 7.8))
    st.foe("armed", "Enemy Gate", (2.2, 0, 10.1))
    st.path = [(0.0, 0, 4.0), (0.0, 0, 8.0), (0.0, 0, 10.6), (0.6 * s, 0, 12.0), (3.0 * s, 0, 12.2)]
    st.foe("sleeping", "Enemy Sleeper", (0.0, 0, 12.0))
    return st


def concourse(s, hard=False):
    """A wide concourse with the enemies spread from near to far."""
    st = new_stage("subway_concourse" + ("_rush" if hard else ""), "Subway Concourse" + (" Rush" if hard else ""),
                   s, 14, 16, door_z=5.4)
    for i, (x, z) in enumerate(((-4.6, 3.0), (4.6, 3.0), (-4.6, 9.0), (4.6, 9.0), (-4.6, 14.0), (4.6, 14.0))):
        if abs(z - 5.4) < 3 and x * s > 0:
            continue
        st.add(instance("prefabs/props/subway_pillar", "Pillar %d" % (i + 1), (x, 0, z)))
    st.add(instance("prefabs/props/subway_bench", "Bench Left", (-6.3, 0, 11.5), yaw=-90))
    st.add(instance("prefabs/props/subway_bench", "Bench Right", (6.3, 0, 11.5), yaw=90))
    st.add(instance("prefabs/props/subway_sign", "Sign Left", (-2.5, 2.9, 15.9)))
    st.add(instance("prefabs/props/subway_sign", "Sign Right", (2.5, 2.9, 15.9)))
    st.foe("standing", "Enemy Near", (-0.6, 0, 6.0))
    st.foe("standing", "Enemy Mid", (1.65, 0, 7.6))
    st.foe("armed", "Enemy Gunner Left", (-2.4, 0, 10.8))
    st.foe("standing", "Enemy Far", (0.7, 0, 12.6), hits=2 if hard else None)
    if hard:
        st.foe("armed", "Enemy Gunner Back", (1.9, 0, 14.6))
    return st


def barrier_stage(s):
    """A barrier of planks across the passage; two behind it, one in front."""
    st = new_stage("subway_barrier", "Subway Barrier", s, 8, 14, door_z=11.8)
    st.add(box("Partition Left", (-3.23, 1.7, 7.1), (1.55, 3.4, 0.3), "subway_wall"))
    st.add(box("Partition Right", (3.23, 1.7, 7.1), (1.55, 3.4, 0.3), "subway_wall"))
    st.obstacle(instance("prefabs/props/barrier", "Barrier", (0, 0, 7.0)))
    st.foe("standing", "Enemy Front", (-1.0, 0, 5.0))
    st.foe("standing", "Enemy Behind", (1.2, 0, 9.8))
    st.foe("sleeping", "Enemy Back", (-0.3, 0, 12.0))
    return st


def leak_stage(s):
    """A leaking main on the back wall to plug, with two guards."""
    st = new_stage("subway_leak", "Subway Leak", s, 8, 13, door_z=5.6)
    st.add(box("Back Partition", (0.5 * s, 1.7, 11.3), (4.6, 3.4, 0.3), "subway_wall"))
    st.add(box("Partition Band", (0.5 * s, 1.25, 11.14), (4.6, 0.28, 0.04), "subway_trim", collider=False))
    st.obstacle(instance("prefabs/props/leaking_pipe", "Leaking Pipe", (0.5 * s, 1.9, 10.9)))
    st.foe("standing", "Enemy Left", (-1.3, 0, 6.6))
    st.foe("armed", "Enemy Right", (1.5, 0, 8.6))
    return st


def sweep_stage(s):
    """A wall button bursts a pipe whose wave sweeps the row of enemies across the platform."""
    st = new_stage("subway_sweep", "Subway Sweep", s, 8, 15, door_z=12.8)
    # The pipe stands on the wall of the exit side and blows across towards the other, away from the rooms
    # that come next.
    st.add(instance("prefabs/props/burst_pipe", "Burst Pipe", (s * 3.6, 1.2, 7.8), yaw=-90 * s))
    st.add(wall_button("Wall Button", (-1.5, 0.85, 5.6), ["Burst Pipe"], "subway_trim"))
    for i, x in enumerate((-1.8, -0.6, 0.6, 1.8)):
        # The gunner in the row waits a little longer: the wave is the answer, and it takes a moment to come.
        st.foe("armed" if i == 2 else "standing", "Enemy %d" % (i + 1), (x * s, 0, 7.4 + 0.5 * (i % 2)),
               aim=(1.2, 2.2) if i == 2 else None)
    st.add(instance("prefabs/props/subway_bench", "Bench", (-3.5 * s, 0, 12.5), yaw=-90 * s))
    return st


def runners_stage(s, fast=False):
    """A long platform down which two runners come while a gunner covers them."""
    st = new_stage("subway_runners" + ("_fast" if fast else ""), "Subway Runners" + (" Fast" if fast else ""),
                   s, 8, 21, door_z=4.4)
    st.add(box("Track Bed", (-s * 3.0, 0.01, 9.5), (2.0, 0.02, 23), "subway_track", collider=False))
    st.add(merged("Rails", (-s * 3.0, 0.0, 9.5), [part_box((-0.45, 0.05, 0), (0.08, 0.08, 23)),
                                                     part_box((0.45, 0.05, 0), (0.08, 0.08, 23))], "subway_prop"))
    st.add(box("Edge Line", (-s * 1.9, 0.012, 9.5), (0.2, 0.02, 23), "subway_accent", collider=False))
    for i, z in enumerate((9.0, 15.0)):
        st.add(instance("prefabs/props/subway_pillar", "Pillar %d" % (i + 1), (s * 2.9, 0, z)))
    st.foe("armed", "Enemy Gunner", (1.5 * s, 0, 8.2))
    st.foe("runner", "Enemy Runner 1", (-0.9 * s, 0, 15.5), speed=2.0 if fast else None)
    st.foe("runner", "Enemy Runner 2", (0.8 * s, 0, 18.5), speed=2.0 if fast else None)
    return st


def train_stage(s):
    """A train at the platform: one enemy up on its roof, two on the platform beside it."""
    st = new_stage("subway_train", "Subway Train", s, 9, 16, door_z=13.6)
    st.add(box("Track Bed", (-s * 3.2, 0.01, 7), (2.6, 0.02, 18), "subway_track", collider=False))
    st.add(instance("prefabs/props/subway_train", "Train", (-s * 3.1, 0, 8.5), yaw=0 if s > 0 else 180))
    st.add(box("Edge Line", (-s * 1.7, 0.012, 7), (0.2, 0.02, 18), "subway_accent", collider=False))
    st.add(instance("prefabs/props/subway_pillar", "Pillar", (s * 3.3, 0, 7.0)))
    st.foe("standing", "Enemy Platform", (0.3 * s, 0, 6.4))
    st.foe("armed", "Enemy Roof", (-2.5 * s, 2.2, 12.9))
    st.foe("standing", "Enemy Far", (1.6 * s, 0, 11.0), hits=2)
    return st


def mixed_stage(s):
    """Every obstacle at once: a button and its pipe, a leak to plug, guards and a gunner."""
    st = new_stage("subway_junction", "Subway Junction", s, 10, 15, door_z=5.0)
    st.add(box("Back Partition", (-1.0 * s, 1.7, 13.3), (5.0, 3.4, 0.3), "subway_wall"))
    st.obstacle(instance("prefabs/props/leaking_pipe", "Leaking Pipe", (-1.0 * s, 2.1, 12.9)))
    st.add(instance("prefabs/props/burst_pipe", "Burst Pipe", (s * 4.6, 1.2, 7.9), yaw=-90 * s))
    st.add(wall_button("Wall Button", (-1.3, 0.85, 5.2), ["Burst Pipe"], "subway_trim"))
    for i, x in enumerate((-2.0, -0.6, 0.9)):
        st.foe("standing", "Enemy Row %d" % (i + 1), (x * s, 0, 7.6 + 0.4 * (i % 2)))
    st.foe("armed", "Enemy Gunner", (2.9 * s, 0, 11.8))
    st.add(instance("prefabs/props/subway_pillar", "Pillar", (-4.0 * s, 0, 6.0)))
    return st


def ledges_stage(s):
    """Two ledges at the sides (service walkways), a gunner on each, a sleeper between."""
    st = new_stage("subway_walkways", "Subway Walkways", s, 9, 15, door_z=5.2)
    far = -s
    st.add(box("Walkway Far Side", (far * 3.2, 0.6, 11.5), (2.6, 1.2, 7.0), "subway_wall"))
    st.add(box("Walkway Exit Side", (s * 3.2, 0.6, 12.5), (2.6, 1.2, 5.0), "subway_wall"))
    st.add(box("Walkway Far Edge", (far * 1.88, 1.16, 11.5), (0.06, 0.08, 7.0), "subway_accent", collider=False))
    st.add(box("Walkway Exit Edge", (s * 1.88, 1.16, 12.5), (0.06, 0.08, 5.0), "subway_accent", collider=False))
    st.add(box("Crate Barricade", (0.5 * s, 0.45, 7.6), (1.2, 0.9, 0.7), "subway_prop", rounded=0.05))
    st.foe("armed", "Enemy Walkway Far", (far * 2.4, 1.2, 11.2))
    st.foe("armed", "Enemy Walkway Exit", (s * 2.6, 1.2, 12.6), aim=(1.0, 2.0))
    st.foe("standing", "Enemy Barricade", (0.5 * s, 0, 8.4))
    st.foe("sleeping", "Enemy Sleeper", (-1.2 * s, 0, 13.0))
    return st


DESIGNS = {
    "platform": platform, "mezzanine": mezzanine, "tickets": ticket_hall, "concourse": concourse,
    "concourse_rush": lambda s: concourse(s, hard=True), "barrier": barrier_stage, "leak": leak_stage,
    "sweep": sweep_stage, "runners": runners_stage,
    "runners_fast": lambda s: runners_stage(s, True), "train": train_stage, "junction": mixed_stage,
    "walkways": ledges_stage,
}

# Levels 31 to 50: designs in play order, turning alternately. Difficulty rises, with breathers.
LEVELS = [
    ("subway", ["platform"]),
    ("subway", ["platform", "tickets"]),
    ("subway", ["mezzanine"]),
    ("subway", ["tickets", "leak"]),
    ("subway", ["platform", "barrier"]),
    ("subway", ["concourse", "mezzanine"]),
    ("subway", ["sweep"]),                          # breather: one button does most of it
    ("subway", ["train", "platform", "leak"]),
    ("subway", ["runners_fast", "tickets"]),
    ("subway", ["barrier", "concourse_rush", "train"]),
    ("greenhouse", ["gallery"]),                    # breather in a new palette
    ("greenhouse", ["rows", "leak"]),
    ("greenhouse", ["barrier", "runners", "rows"]),
    ("greenhouse", ["concourse_rush", "sweep"]),
    ("greenhouse", ["gallery", "barrier", "irrigation", "leak"]),
    ("greenhouse", ["sweep", "platform"]),          # breather before the finales
    ("subway", ["train", "concourse_rush", "barrier", "runners"]),
    ("subway", ["runners_fast", "walkways", "junction"]),
    ("greenhouse", ["rows", "walkways", "irrigation", "gallery_runner", "concourse_rush"]),
    ("subway", ["mezzanine", "runners_fast", "junction", "train", "concourse_rush"]),
]


def main():
    write_materials()
    write_props()
    greenhouse.write_props()
    every = dict(DESIGNS, **greenhouse.DESIGNS)
    built = {}
    levels = []
    for env, designs in LEVELS:
        stages = []
        for i, d in enumerate(designs):
            s = 1 if i % 2 == 0 else -1
            key = (d, s)
            if key not in built:
                built[key] = every[d](s).write()
            stages.append(built[key])
        levels.append({"stages": stages, "environment": "environments/" + env})
    return levels


if __name__ == "__main__":
    import json
    levels = main()
    path = os.path.join(os.path.dirname(__file__), "..", "..", "content", "databases", "levels.json")
    with open(path) as f:
        db = json.load(f)
    db["levels"] = db["levels"][:30] + levels
    with open(path, "w") as f:
        json.dump(db, f, indent=4)
        f.write("\n")
    print("%d stage templates, %d levels" % (len(set(s for l in levels for s in l["stages"])), len(levels)))
