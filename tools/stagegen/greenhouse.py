"""The greenhouse's own stages and props: planters, potted palms and potting benches under white glazing.

Written by make.py, which lays out the levels of both groups.
"""

from stagekit import Stage, box, instance, merged, part_box, wall_button, write_json

G = {"floor": "greenhouse_floor", "wall": "greenhouse_glass", "trim": "greenhouse_trim",
     "prop": "greenhouse_prop", "accent": "greenhouse_accent"}


def write_props():
    # A long planter: a wooden trough with a low hedge of leaves and a few flowers on top.
    planter = merged("Greenhouse Planter", (0, 0, 0), [part_box((0, 0.35, 0), (1.0, 0.7, 4.0), rounded=0.04)],
                     "greenhouse_prop", collider=((0, 0.5, 0), (1.0, 1.0, 4.0)))
    leaves = [part_box((0, 0.82, z), (0.8, 0.3, 0.9), rounded=0.12) for z in (-1.5, -0.5, 0.5, 1.5)]
    flowers = [part_box((x, 1.0, z), (0.16, 0.12, 0.16), rounded=0.05)
               for x, z in ((-0.2, -1.3), (0.25, -0.4), (-0.15, 0.6), (0.2, 1.4))]
    planter["children"] = [merged("Leaves", (0, 0, 0), leaves, "greenhouse_leaf"),
                           merged("Flowers", (0, 0, 0), flowers, "greenhouse_accent")]
    write_json("prefabs/props/greenhouse_planter.json", planter)

    palm = merged("Greenhouse Palm", (0, 0, 0), [part_box((0, 0.25, 0), (0.6, 0.5, 0.6), rounded=0.08)],
                  "greenhouse_floor", collider=((0, 0.6, 0), (0.6, 1.2, 0.6)))
    fronds = [part_box((0, 1.55, 0), (0.1, 1.0, 0.1))] + [
        part_box((dx, 2.05, dz), (0.9 if dx else 0.25, 0.08, 0.25 if dx else 0.9), rounded=0.03)
        for dx, dz in ((0.4, 0), (-0.4, 0), (0, 0.4), (0, -0.4))]
    palm["children"] = [merged("Fronds", (0, 0, 0), fronds, "greenhouse_leaf")]
    write_json("prefabs/props/greenhouse_palm.json", palm)

    bench = merged("Potting Bench", (0, 0, 0), [part_box((0, 0.86, 0), (1.8, 0.08, 0.7), rounded=0.02)] + [
        part_box((x, 0.41, z), (0.08, 0.82, 0.08)) for x in (-0.8, 0.8) for z in (-0.28, 0.28)],
        "greenhouse_prop", collider=((0, 0.45, 0), (1.8, 0.9, 0.7)))
    pots = [part_box((x, 1.0, 0), (0.22, 0.2, 0.22), rounded=0.05) for x in (-0.55, 0.0, 0.55)]
    bench["children"] = [merged("Pots", (0, 0, 0), pots, "greenhouse_floor"),
                         merged("Seedlings", (0, 0, 0), [part_box((x, 1.17, 0), (0.2, 0.14, 0.2), rounded=0.07)
                                                         for x in (-0.55, 0.0, 0.55)], "greenhouse_leaf")]
    write_json("prefabs/props/greenhouse_bench.json", bench)


def glazing(st, hw, length, height, exit_side, door):
    """White glazing bars up the glass walls and across the roof."""
    for x, name in ((-hw + 0.03, "Left"), (hw - 0.03, "Right")):
        posts = []
        z = -1.0
        while z < length:
            if not (name == exit_side and door[0] - 0.2 < z < door[1] + 0.2):
                posts.append(part_box((0, height / 2, z), (0.06, height, 0.1)))
            z += 1.6
        posts.append(part_box((0, 0.9, length / 2 - 1), (0.06, 0.08, length + 2)))
        st.add(merged("%s Glazing" % name, (x, 0, 0), posts, "greenhouse_trim"))
    st.add(merged("Far Glazing", (0, 0, length - 0.03), [part_box((x, height / 2, 0), (0.1, height, 0.06))
                                                        for x in range(-int(hw), int(hw) + 1, 2)] +
                  [part_box((0, 0.9, 0), (2 * hw, 0.08, 0.06))], "greenhouse_trim"))
    st.add(merged("Roof Bars", (0, height - 0.1, 0), [part_box((0, 0, z), (2 * hw, 0.12, 0.12))
                                                      for z in range(2, int(length) + 1, 3)], "greenhouse_trim"))


def new_stage(file, title, s, width, length, door_z=None, height=4.2):
    st = Stage(file + ("_r" if s > 0 else "_l"), title + (" Right" if s > 0 else " Left"), G)
    st.room(width, length, height=height, exit="right" if s > 0 else "left", door_z=door_z)
    glazing(st, width / 2, length, height, "Right" if s > 0 else "Left", (st.door_z - 1.3, st.door_z + 1.3))
    return st


def rows(s):
    """Planter rows either side of the aisle: guards behind the leaves, a gunner at the end of a row."""
    st = new_stage("greenhouse_rows", "Greenhouse Rows", s, 10, 15, door_z=12.6)
    # Two planters across the room with the aisle between them; a third further back on the left.
    for i, (x, z) in enumerate(((-2.9, 8.0), (2.9, 8.0), (-2.9, 12.4))):
        st.add(instance("prefabs/props/greenhouse_planter", "Planter %d" % (i + 1), (x, 0, z), yaw=90))
    st.add(instance("prefabs/props/greenhouse_palm", "Palm Left", (-4.2, 0, 3.6)))
    st.add(instance("prefabs/props/greenhouse_palm", "Palm Right", (4.2, 0, 3.0 if s > 0 else 6.0)))
    st.foe("standing", "Enemy Aisle", (-0.3, 0, 6.4))
    st.foe("standing", "Enemy Behind Leaves", (-1.9, 0, 9.0))
    st.foe("armed", "Enemy Row End", (2.3, 0, 10.6))
    st.foe("sleeping", "Enemy Sleeper", (1.4, 0, 13.0))
    st.path = [(0.0, 0, 5.0), (0.0, 0, 8.0), (0.0, 0, 10.0), (0.0, 0, 12.0), (1.2 * s, 0, 12.6), (4.2 * s, 0, 12.6)]
    return st


def gallery(s, runner=False):
    """A white gallery across the back with palms under it: two up there, two on the floor."""
    st = new_stage("greenhouse_gallery" + ("_runner" if runner else ""), "Greenhouse Gallery" + (
        " Runner" if runner else ""), s, 9, 15, door_z=6.4)
    st.add(box("Gallery", (0, 0.8, 12.5), (9.0, 1.6, 5.0), "greenhouse_prop"))
    st.add(box("Gallery Edge", (0, 1.56, 9.98), (9.0, 0.1, 0.06), "greenhouse_trim", collider=False))
    st.add(merged("Gallery Rail", (0, 1.6, 10.1), [part_box((0, 0.85, 0), (9.0, 0.06, 0.06))] +
                  [part_box((x, 0.42, 0), (0.05, 0.85, 0.05)) for x in (-4.2, -2.8, 2.8, 4.2)],
                  "greenhouse_trim"))
    st.add(instance("prefabs/props/greenhouse_palm", "Palm Left", (-3.5, 0, 9.0)))
    st.add(instance("prefabs/props/greenhouse_palm", "Palm Right", (3.5, 0, 9.0)))
    st.add(instance("prefabs/props/greenhouse_bench", "Bench", (-s * 3.4, 0, 4.6), yaw=90))
    st.foe("standing", "Enemy Floor", (0.3, 0, 6.3))
    st.foe("armed", "Enemy Gallery Left", (-1.8, 1.6, 11.6))
    st.foe("standing", "Enemy Gallery Right", (2.0, 1.6, 12.4), hits=2)
    if runner:
        st.foe("runner", "Enemy Runner", (-0.6, 0, 10.0))
    else:
        st.foe("sleeping", "Enemy Sleeper", (-1.0, 0, 8.4))
    return st


def irrigation(s):
    """Potting benches, a leaking irrigation main to plug and a burst pipe to sweep the row with."""
    st = new_stage("greenhouse_irrigation", "Greenhouse Irrigation", s, 10, 15, door_z=4.8)
    st.add(box("Back Partition", (0.8, 1.7, 13.3), (5.0, 3.4, 0.3), "greenhouse_prop"))
    st.obstacle(instance("prefabs/props/leaking_pipe", "Leaking Pipe", (0.8, 2.1, 12.9)))
    st.add(instance("prefabs/props/burst_pipe", "Burst Pipe", (s * 4.6, 1.2, 8.0), yaw=-90 * s))
    st.add(wall_button("Wall Button", (-1.4, 0.85, 5.6), ["Burst Pipe"], "greenhouse_prop"))
    for i, x in enumerate((-1.5, 0.3, 1.7)):
        st.foe("standing", "Enemy Row %d" % (i + 1), (x, 0, 7.8 + 0.4 * (i % 2)))
    # Behind a bench and out of the wave's reach: this one is shot by hand.
    st.add(instance("prefabs/props/greenhouse_bench", "Bench", (-0.8, 0, 11.2)))
    st.foe("armed", "Enemy Behind Bench", (-0.8, 0, 12.0), aim=(0.8, 1.6))
    st.add(instance("prefabs/props/greenhouse_palm", "Palm", (-s * 4.2, 0, 3.0)))
    return st


DESIGNS = {"rows": rows, "gallery": gallery, "gallery_runner": lambda s: gallery(s, True),
           "irrigation": irrigation}
