"""Building blocks for stage templates: rooms with doors, props and enemies, written as prefab JSON.

A stage is laid out in its own space: the player stands at the origin facing +z, the floor starts 2 m behind
that, and the stage leaves through a door in its left or right wall (or the far wall), where the anchor of
the next stage stands 2 m beyond the wall, turned to face away from it. Turning stages that alternate left and
right never fold back over the rooms before them.
"""

import json
import math
import os

EYE_HEIGHT = 1.6    # metres above the start point
ENEMY_HEIGHT = 1.9  # metres from an enemy's feet to the top of its head

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")


def r3(v):
    return [round(float(x), 3) for x in v]


def renderer(mesh, material):
    return {"type": "MeshRenderer", "mesh": mesh, "materials": [material]}


def box(name, pos, size, mat, collider=True, rounded=0.0, rot=None, layer="Environment", center=None):
    mesh = {"generator": "roundedBox", "size": r3(size), "radius": rounded} if rounded else {
        "generator": "box", "size": r3(size)}
    node = {"name": name, "layer": layer, "position": r3(pos), "components": [renderer(mesh, mat)]}
    if rot:
        node["rotation"] = r3(rot)
    if collider:
        node["components"].append({"type": "BoxCollider", "size": r3(size)})
    return node


def cylinder(name, pos, radius, height, mat, collider=True, rot=None, segments=16):
    node = {"name": name, "layer": "Environment", "position": r3(pos), "components": [
        renderer({"generator": "cylinder", "radius": radius, "height": height, "segments": segments}, mat)]}
    if rot:
        node["rotation"] = r3(rot)
    if collider:
        node["components"].append({"type": "BoxCollider", "size": r3([radius * 1.6, height, radius * 1.6])})
    return node


def merged(name, pos, parts, mat, collider=None, rot=None, layer="Environment"):
    """One renderer for many boxes: parts are (generator dict with position/colour)."""
    node = {"name": name, "layer": layer, "position": r3(pos),
            "components": [renderer({"generator": "merge", "parts": parts}, mat)]}
    if rot:
        node["rotation"] = r3(rot)
    if collider:
        c = {"type": "BoxCollider", "size": r3(collider[1])}
        if collider[0] is not None:
            c["center"] = r3(collider[0])
        node["components"].append(c)
    return node


def part_box(pos, size, color=None, rounded=0.0):
    p = {"generator": "roundedBox", "radius": rounded} if rounded else {"generator": "box"}
    p["size"] = r3(size)
    p["position"] = r3(pos)
    if color:
        p["color"] = color
    return p


def instance(prefab, name, pos, yaw=0.0, rot=None, overrides=None):
    node = {"prefab": prefab, "name": name, "position": r3(pos)}
    if rot is not None:
        node["rotation"] = r3(rot)
    elif yaw:
        node["rotation"] = [0.0, round(yaw, 3), 0.0]
    if overrides:
        node["overrides"] = overrides
    return node


ENEMY_PREFABS = {
    "standing": "prefabs/enemies/enemy_standing",
    "armed": "prefabs/enemies/enemy_armed",
    "runner": "prefabs/enemies/enemy_running",
    "sleeping": "prefabs/enemies/enemy_sleeping",
}


def enemy(kind, name, pos, hits=None, face=None, speed=None, aim=None):
    """An enemy facing the player's start point (or `face`, a point), with optional tuning."""
    target = face if face is not None else (0.0, 0.0)
    dx, dz = target[0] - pos[0], target[1] - pos[2]
    yaw = math.degrees(math.atan2(dx, dz))
    over = {}
    if hits is not None:
        over["hitsToKill"] = hits
    if speed is not None:
        over["runningSpeed"] = speed
    if aim is not None:
        over["minMaxAimDelay"] = {"firstValue": aim[0], "secondValue": aim[1]}
    return instance(ENEMY_PREFABS[kind], name, pos, yaw=yaw,
                    overrides={"CharacterEnemy": over} if over else None)


def wall_button(name, pos, targets, stand_mat, facing=0.0):
    """A wall button on a post, its face towards -z of `facing` (degrees about y), pressing `targets`."""
    yaw = math.radians(facing)
    fx, fz = math.sin(yaw), math.cos(yaw)
    stand = box(name + " Stand", (pos[0] + fx * 0.2, pos[1] - 0.25, pos[2] + fz * 0.2), (0.8, 1.1, 0.4),
                stand_mat, rounded=0.04, rot=[0, facing, 0])
    button = instance("prefabs/props/wall_button", name, (pos[0], pos[1], pos[2]), rot=[-90, facing, 0],
                      overrides={"InteractableButtonBehaviour": {"onButtonActivated": [
                          {"target": "/" + t, "component": "PipeStreamBehaviour", "method": "Activate"}
                          for t in targets]}})
    return [stand, button]


class Stage:
    """A stage template being built: its objects, the enemies it must see dead, its exit."""

    def __init__(self, file, title, mats):
        self.file = file
        self.title = title
        self.m = mats
        self.children = []
        self.enemies = []
        self.path = []
        self.anchor = ((0, 0, 16), 0)

    def add(self, *nodes):
        for n in nodes:
            if isinstance(n, list):
                self.children.extend(n)
            else:
                self.children.append(n)

    def foe(self, kind, name, pos, **kw):
        self.add(enemy(kind, name, pos, **kw))
        self.enemies.append(name)

    def obstacle(self, node):
        self.add(node)
        self.enemies.append(node["name"])

    def room(self, width, length, height=3.2, exit="right", door_z=None, door_width=2.6, floor_mat=None,
             wall_mat=None, back=False, exit_y=0.0):
        """Floor from z = -2 to `length`, side walls, a far wall; a door in the exit wall and the anchor and
        path through it. exit: right, left or far (far: door at the far wall's right end)."""
        m = self.m
        fm = floor_mat or m["floor"]
        wm = wall_mat or m["wall"]
        hw = width / 2
        z0, z1 = -2.0, length
        self.width, self.length, self.height = width, length, height
        self.add(box("Floor", (0, -0.5, (z0 + z1) / 2), (width, 1.0, z1 - z0), fm, rounded=0))
        # The floor's top face draws; the box collider under it is the floor.
        self.children[-1]["layer"] = "Floor"
        dz = door_z if door_z is not None else length - 2.2
        self.door_z = dz

        def side(name, x, gap):
            if gap is None:
                self.add(box(name, (x, height / 2, (z0 + z1) / 2), (0.4, height, z1 - z0), wm))
                return
            a, b = gap
            if a > z0:
                self.add(box(name + " Near", (x, height / 2, (z0 + a) / 2), (0.4, height, a - z0), wm))
            if b < z1:
                self.add(box(name + " Far", (x, height / 2, (b + z1) / 2), (0.4, height, z1 - b), wm))
            self.add(box(name + " Lintel", (x, height - 0.3, (a + b) / 2), (0.4, 0.6, b - a), wm,
                         collider=False))

        gap = (dz - door_width / 2, dz + door_width / 2)
        side("Left Wall", -hw - 0.2, gap if exit == "left" else None)
        side("Right Wall", hw + 0.2, gap if exit == "right" else None)
        self.add(box("Far Wall", (0, height / 2, z1 + 0.2), (width + 0.8, height, 0.4), wm))
        if back:
            self.add(box("Back Wall", (0, height / 2, z0 - 0.2), (width + 0.8, height, 0.4), wm))
        # Skirting in the trim tone keeps the floor and walls apart in every palette.
        self.add(box("Left Skirting", (-hw + 0.03, 0.1, (z0 + z1) / 2), (0.06, 0.2, z1 - z0), m["trim"],
                     collider=False))
        self.add(box("Right Skirting", (hw - 0.03, 0.1, (z0 + z1) / 2), (0.06, 0.2, z1 - z0), m["trim"],
                     collider=False))
        sign = 1 if exit == "right" else -1
        if exit in ("right", "left"):
            self.anchor = ((sign * (hw + 2.0), exit_y, dz), sign * 90)
            self.path = [(sign * 0.4, 0.0, dz - 2.6), (sign * (hw - 1.2), 0.0, dz - 0.35),
                         (sign * (hw + 0.6), exit_y, dz)]
        self.exit = exit

    def lint(self):
        """Warns of enemies outside the view from the start point or overlapping on screen."""
        foes = []
        for n in self.children:
            if n.get("name") in self.enemies and "enemies" in n.get("prefab", ""):
                x, y, z = n["position"]
                d = math.hypot(x, z)
                # Across: the centre and half width in degrees; up: the feet and the head seen from the eye.
                tall = 0.4 if n["prefab"].endswith("sleeping") else ENEMY_HEIGHT  # a sleeper lies down
                feet, head = (math.degrees(math.atan2(h - EYE_HEIGHT, d)) for h in (y, y + tall))
                foes.append((n["name"], math.degrees(math.atan2(x, z)), d, math.degrees(math.atan(0.32 / d)),
                             feet, head))
        if foes and not 4.5 <= min(f[2] for f in foes) <= 8.5:
            print("%s: nearest enemy %.1f m away" % (self.file, min(f[2] for f in foes)))
        for i, a in enumerate(foes):
            if a[1] > 3.0 and a[2] < 7.0:
                print("%s: %s near and to the right, where the gun hides its legs" % (self.file, a[0]))
            if abs(a[1]) > 15.5:
                print("%s: %s at %.1f degrees, near the edge of the view" % (self.file, a[0], a[1]))
            for b in foes[i + 1:]:
                if abs(a[1] - b[1]) < a[3] + b[3] + 1.0 and a[4] < b[5] and b[4] < a[5]:
                    print("%s: %s and %s overlap on screen (%.1f and %.1f degrees)" % (
                        self.file, a[0], b[0], a[1], b[1]))

    def write(self):
        self.lint()
        stage = {
            "name": self.title,
            "components": [{
                "type": "LevelStage",
                "playerStartPosition": "Player Start",
                "nextStagePosition": "Next Stage",
                "extraPathPoints": ["Path/Point %d" % (i + 1) for i in range(len(self.path))],
                "enemies": self.enemies,
            }],
            "children": self.children + [
                {"name": "Player Start", "position": [0, 0, 0], "components": [{
                    "type": "StartPointHandles", "diskColor": "#3fb8f0", "diskRadius": 0.6,
                    "textPositionOffset": [0, 0.4, 0], "textColor": "#ffffff", "displayText": True,
                    "useTextVariable": False, "text": "Start", "thickness": 2}]},
                {"name": "Next Stage", "position": r3(self.anchor[0]), "rotation": [0.0, float(self.anchor[1]), 0.0],
                 "children": [{"name": "Next Stage Marker", "components": [renderer(
                     {"generator": "cylinder", "radius": 0.5, "height": 0.05}, "stage_marker")]}]},
                {"name": "Path", "children": [{"name": "Point %d" % (i + 1), "position": r3(p)}
                                              for i, p in enumerate(self.path)]},
            ],
        }
        path = os.path.join(CONTENT, "prefabs", "stages", self.file + ".json")
        with open(path, "w") as f:
            json.dump(stage, f, indent=1)
            f.write("\n")
        return "prefabs/stages/" + self.file


def write_json(relpath, data):
    with open(os.path.join(CONTENT, relpath), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
