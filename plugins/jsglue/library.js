// The built-in script library: places the engine natives in the lyr namespace and adds the script-side helpers.
var lyr = {};
lyr.internal = {};
lyr.util = {};
lyr.p2d = {};
lyr.fs = {};
lyr.log = {};
lyr.resource = {};
lyr.db = {};
lyr.db.custom = {};
lyr.input = {};

lyr.internal.plus = function(a, b) { return a + b; };
lyr.internal.minus = function(a, b) { return a - b; };
lyr.internal.multiply = function(a, b) { return a * b; };
lyr.internal.divide = function(a, b) { return a / b; };
lyr.internal.copyObject = function(dest, src) {
    for (var key in src) {
        if (Object.prototype.hasOwnProperty.call(src, key)) {
            dest[key] = src[key];
        }
    }
};
lyr.internal.makeMathFns = function(obj) {
    obj.plus = function(o) { return this.makeWithFn(lyr.internal.plus, o); };
    obj.minus = function(o) { return this.makeWithFn(lyr.internal.minus, o); };
    obj.multiply = function(o) { return this.makeWithFn(lyr.internal.multiply, o); };
    obj.divide = function(o) { return this.makeWithFn(lyr.internal.divide, o); };
};
lyr.internal.uCharToInt = function(a) {
    if (a.length == 0) {
        return 0;
    }
    return a.charCodeAt(0);
};

console = {};
console.dump = function(o) {
    var t = typeof o;
    if (t == "undefined") {
        return "undefined";
    }
    if (t == "boolean" || t == "number" || t == "string" || t == "symbol" || t == "function") {
        return o.toString();
    }
    if (o === null) {
        return "null";
    }
    if (Array.isArray(o)) {
        var parts = [];
        for (var i = 0; i < o.length; i++) {
            if (i in o) {
                parts.push(console.dump(o[i]));
            }
        }
        return "[" + parts.join(", ") + "]";
    }
    if (t == "object") {
        if (LyrInternalIsNativeObject(o)) {
            if (o.hasOwnProperty("toString")) {
                return o.toString();
            }
            if (typeof o.prototype != "undefined" && o.prototype !== null &&
                Object.prototype.hasOwnProperty.call(o.prototype, "toString") &&
                o.prototype.toString !== Object.toString) {
                return o.toString();
            }
            return LyrInternalDumpNativeObject(o);
        }
        if (o.hasOwnProperty("toString")) {
            return o.toString();
        }
        var text = o.toString();
        if (text != "[object Object]") {
            return text;
        }
        var entries = [];
        for (var key in o) {
            entries.push("\"" + key + "\" : " + console.dump(o[key]));
        }
        return "{" + entries.join(", ") + "}";
    }
    return "";
};
console.log = function(o) {
    print(console.dump(o));
};

lyr.Point2D = LyrPoint2D;
lyr.Point3D = LyrPoint3D;
lyr.Point2I = LyrPoint2I;
lyr.Point3I = LyrPoint3I;
lyr.Way = LyrWay;
lyr.p2d.Vector = LyrP2DVector;
lyr.p2d.modulo = LyrP2DModulo;
lyr.p2d.basis = LyrP2DBasis;
lyr.p2d.unit = LyrP2DUnit;
lyr.p2d.scalar = LyrP2DScalar;
lyr.p2d.ortho = LyrP2DOrtho;
lyr.p2d.OVI_DEG_90 = 0;
lyr.p2d.OVI_DEG_270 = 1;

lyr.Point2D.prototype.to3d = function() { return new lyr.Point3D(this.x, this.y, 0); };
lyr.Point2D.prototype.to3i = function() { return new lyr.Point3I(this.x, this.y, 0); };
lyr.Point2D.prototype.to2i = function() { return new lyr.Point2I(this.x, this.y); };
lyr.Point2D.prototype.makeWithFn = function(fn, o) {
    return new lyr.Point2D(fn(this.x, o.x), fn(this.y, o.y));
};
lyr.Point2D.prototype.toString = function() { return "lyr::Point2D(" + this.x + "," + this.y + ")"; };

lyr.Point3D.prototype.to2d = function() { return new lyr.Point2D(this.x, this.y); };
lyr.Point3D.prototype.to2i = function() { return new lyr.Point2I(this.x, this.y); };
lyr.Point3D.prototype.to3I = function() { return new lyr.Point3I(this.x, this.y, this.z); };
lyr.Point3D.prototype.makeWithFn = function(fn, o) {
    return new lyr.Point3D(fn(this.x, o.x), fn(this.y, o.y), fn(this.z, o.z));
};
lyr.Point3D.prototype.toString = function() {
    return "lyr::Point3D(" + this.x + "," + this.y + "," + this.z + ")";
};

lyr.Point2I.prototype.to2d = function() { return new lyr.Point2D(this.x, this.y); };
lyr.Point2I.prototype.to3d = function() { return new lyr.Point3D(this.x, this.y, 0); };
lyr.Point2I.prototype.to3i = function() { return new lyr.Point3I(this.x, this.y, 0); };
lyr.Point2I.prototype.makeWithFn = function(fn, o) {
    return new lyr.Point2I(fn(this.x, o.x), fn(this.y, o.y));
};
lyr.Point2I.prototype.toString = function() { return "lyr::Point2I(" + this.x + "," + this.y + ")"; };

lyr.Point3I.prototype.to2d = function() { return new lyr.Point2D(this.x, this.y); };
lyr.Point3I.prototype.to2i = function() { return new lyr.Point2I(this.x, this.y); };
lyr.Point3I.prototype.to3d = function() { return new lyr.Point3D(this.x, this.y, this.z); };
lyr.Point3I.prototype.makeWithFn = function(fn, o) {
    return new lyr.Point3I(fn(this.x, o.x), fn(this.y, o.y), fn(this.z, o.z));
};
lyr.Point3I.prototype.toString = function() {
    return "lyr::Point3I(" + this.x + "," + this.y + "," + this.z + ")";
};

lyr.p2d.Vector.prototype.to3d = function() { return new lyr.Point3D(this.x, this.y, 0); };
lyr.p2d.Vector.prototype.to3i = function() { return new lyr.Point3I(this.x, this.y, 0); };
lyr.p2d.Vector.prototype.to2i = function() { return new lyr.Point2I(this.x, this.y); };
lyr.p2d.Vector.prototype.makeWithFn = function(fn, o) {
    return new lyr.Point2D(fn(this.x, o.x), fn(this.y, o.y));
};
lyr.p2d.Vector.prototype.toString = function() { return "lyr::p2d::Vector(" + this.x + "," + this.y + ")"; };

lyr.internal.makeMathFns(lyr.Point2D.prototype);
lyr.internal.makeMathFns(lyr.Point3D.prototype);
lyr.internal.makeMathFns(lyr.Point2I.prototype);
lyr.internal.makeMathFns(lyr.Point3I.prototype);
lyr.internal.makeMathFns(lyr.p2d.Vector.prototype);

lyr.Size2D = LyrSize2D;
lyr.Size2I = LyrSize2I;
lyr.Size2D.prototype.to2i = function() { return new lyr.Size2I(this.width, this.height); };
lyr.Size2D.prototype.toString = function() { return "lyr::Size2D(" + this.width + "," + this.height + ")"; };
lyr.Size2I.prototype.to2d = function() { return new lyr.Size2D(this.width, this.height); };
lyr.Size2I.prototype.toString = function() { return "lyr::Size2I(" + this.width + "," + this.height + ")"; };

lyr.Rect2D = LyrRect2D;
lyr.Rect2I = LyrRect2I;
lyr.internal.corners = function(r, fn) {
    return [fn(r.p0()), fn(r.p1()), fn(r.p2()), fn(r.p3())];
};
lyr.Rect2D.prototype.to2i = function() {
    var c = lyr.internal.corners(this, function(p) { return p.to2i(); });
    return new lyr.Rect2I(c[0], c[1], c[2], c[3]);
};
lyr.Rect2D.prototype.toString = function() {
    var c = lyr.internal.corners(this, function(p) { return lyr.Point2D.prototype.toString.call(p); });
    return "lyr::Rect2D(" + c.join(", ") + ")";
};
lyr.Rect2I.prototype.to2d = function() {
    var c = lyr.internal.corners(this, function(p) { return p.to2d(); });
    return new lyr.Rect2D(c[0], c[1], c[2], c[3]);
};
lyr.Rect2I.prototype.toString = function() {
    var c = lyr.internal.corners(this, function(p) { return lyr.Point2I.prototype.toString.call(p); });
    return "lyr::Rect2I(" + c.join(", ") + ")";
};
lyr.RectPoint3D = LyrRectPoint3D;
lyr.Rect3D = LyrRectPoint3D;
lyr.RectPoint3D.prototype.toString = function() {
    var c = lyr.internal.corners(this, function(p) { return lyr.Point3D.prototype.toString.call(p); });
    return "lyr::Rect<lyr::Point3D>(" + c.join(", ") + ")";
};

lyr.fs.pathDelimiter = LyrUtilPathDelimiter;
lyr.fs.canonicalizePath = LyrUtilCanonicalizePath;
lyr.fs.isAbsolutePath = LyrUtilIsAbsolutePath;
lyr.fs.concatPaths = LyrUtilConcatPaths;
lyr.fs.folder = LyrUtilFolder;
lyr.fs.fileExists = LyrUtilFileExists;
lyr.internal.copyObject(lyr.util, lyr.fs);

lyr.spit = LyrSpit;
lyr.slurp = LyrSlurp;
lyr.spitJSON = function(path, obj) {
    return lyr.spit(path, JSON.stringify(obj, null, 2));
};
lyr.slurpJSON = function(path) {
    var text = lyr.slurp(path);
    if (text === null) {
        return null;
    }
    return JSON.parse(text);
};

context.evalFromFile = function(path) {
    var text = lyr.slurp(path);
    if (text === null || typeof text == "undefined") {
        throw new Error("Cannot read file \"" + path + "\"");
    }
    return eval(text);
};
context.eval = function(text) {
    return eval(text);
};
lyr.Context = LyrContext;
lyr.Context.prototype.eval = function(text) { LyrContextEval(this, text); };
lyr.Context.prototype.evalFromFile = function(path) { LyrContextEvalFromFile(this, path); };

lyr.Renderer = LyrRenderer;
lyr.Renderer.ref = LyrRendererRef;
lyr.Renderer.makeFPSInterpolationDefault = function() { return LyrInternalMakeFPSInterpolationDefault(this); };
lyr.Renderer.makeFPSInterpolationObjectDependent = function() {
    return LyrInternalMakeFPSInterpolationObjectDependent(this);
};

lyr.Settings = LyrSettings;
lyr.Timer = LyrTimer;
lyr.Timer.prototype.elapsedInMs = function() {
    this.stop();
    return this.elapsed();
};
lyr.Thread = LyrThread;
lyr.Color = LyrColor;
lyr.Color.prototype.toString = function() {
    var u = lyr.internal.uCharToInt;
    return "lyr::Color(" + [u(this.r), u(this.g), u(this.b)].join(", ") + ")";
};
lyr.AColor = LyrAColor;
lyr.AColor.prototype.toString = function() {
    var u = lyr.internal.uCharToInt;
    return "lyr::AColor(" + [u(this.r), u(this.g), u(this.b), u(this.a)].join(", ") + ")";
};

lyr.log.Log = LyrLog;
lyr.log.Log.prototype.ref = LyrLogRef;
lyr.log.Log.prototype.addTarget = function(t) { LyrInternalLogAddTarget(this, t); };
lyr.log.Log.prototype.removeTarget = function(t) { LyrInternalLogRemoveTarget(this, t); };
lyr.log.ConsoleTarget = LyrLogConsoleTarget;
lyr.log.FileTarget = LyrLogFileTarget;
lyr.log.Priority = {
    "FATAL": 6,
    "CRITICAL": 5,
    "WARNING": 4,
    "MESSAGE": 3,
    "DEBUG": 2,
    "USER": 1,
    "LYRIX_INTERNAL": 0
};

lyr.sleep = LyrSleep;
lyr.Mutex = LyrMutex;
lyr.Semaphore = LyrSemaphore;
lyr.MouseCursor = LyrMouseCursor;

lyr.resource.Tree = LyrResourceTree;
lyr.resource.Tree.prototype.ref = function() { return lyr.Renderer.ref().tree(""); };

lyr.db.Database = LyrDBDatabase;
lyr.db.Table = LyrDBTable;
lyr.db.custom.Object = LyrDbCustomObject;
lyr.db.custom.Object.prototype.getProperty = function(name) { return LyrDBCustomObjectGetProperty(this, name); };
lyr.db.custom.Object.prototype.setProperty = function(name, value) {
    return LyrDBCustomObjectSetProperty(this, name, value);
};
lyr.db.custom.Object.prototype.ownPropertyNames = function() { return LyrDBCustomObjectOwnPropertyNames(this); };
lyr.db.custom.Object.prototype.propertyNames = function() { return LyrDBCustomObjectPropertyNames(this); };

lyr.input.QuitEvent = LyrInputQuitEvent;
lyr.input.MouseLeaveEvent = LyrInputMouseLeaveEvent;
lyr.input.ActivateEvent = LyrInputActivateEvent;
lyr.input.DeactivateEvent = LyrInputDeactivateEvent;
lyr.input.KeyPressEvent = LyrInputKeyPressEvent;
lyr.input.KeyReleaseEvent = LyrInputKeyReleaseEvent;
lyr.input.MouseMoveEvent = LyrInputMouseMoveEvent;
lyr.input.MouseEnterEvent = LyrInputMouseEnterEvent;
lyr.input.MousePressEvent = LyrInputMousePressEvent;
lyr.input.MouseReleaseEvent = LyrInputMouseReleaseEvent;
lyr.input.MouseDoubleClickEvent = LyrInputMouseDoubleClickEvent;
lyr.input.MouseWheelEvent = LyrInputMouseWheelEvent;
lyr.input.ResizeEvent = LyrInputResizeEvent;
lyr.input.JSControls = LyrInputJSControls;
lyr.input.EventType = {
    "ET_Quit": 0,
    "ET_Activate": 1,
    "ET_Deactivate": 2,
    "ET_MouseEnter": 3,
    "ET_MouseLeave": 4,
    "ET_KeyPress": 5,
    "ET_KeyRelease": 6,
    "ET_MouseMove": 7,
    "ET_MousePress": 8,
    "ET_MouseRelease": 9,
    "ET_MouseDoubleClick": 10,
    "ET_MouseWheel": 11,
    "ET_Resize": 12
};
(function() {
    var shortcuts = [
        ["onQuit", "ET_Quit"], ["onActivate", "ET_Activate"], ["onDeactivate", "ET_Deactivate"],
        ["onMouseEnter", "ET_MouseEnter"], ["onMouseLeave", "ET_MouseLeave"], ["onKeyPress", "ET_KeyPress"],
        ["onKeyRelease", "ET_KeyRelease"], ["onMouseMove", "ET_MouseMove"], ["onMousePress", "ET_MousePress"],
        ["onMouseRelease", "ET_MouseRelease"], ["onMouseDoubleClick", "ET_MouseDoubleClick"],
        ["onMouseWheel", "ET_MouseWheel"], ["onResize", "ET_Resize"]
    ];
    var proto = lyr.input.JSControls.prototype;
    shortcuts.forEach(function(s) {
        var type = lyr.input.EventType[s[1]];
        proto[s[0]] = function(ctx, fn) { return this.onEvent(type, ctx, fn); };
    });
    proto.onEnter = proto.onMouseEnter;
    proto.onLeave = proto.onMouseLeave;
    proto.onMove = proto.onMouseMove;
    proto.onClick = proto.onMousePress;
    proto.onRelease = proto.onMouseRelease;
    proto.onDblClick = proto.onMouseDoubleClick;
    proto.onWheel = proto.onMouseWheel;
})();

lyr.isValidKeyboardKey = LyrIsValidKeyboardKey;
lyr.keyToString = LyrKeyToStringAsInt;
lyr.defaultKeyIfNotValid = LyrDefaultKeyIfNotValid;
lyr.KeyboardKey = {
    "Minus": 45, "Equal": 61, "BackSlash": 92, "Tilde": 126, "OpeningSquareBracket": 91,
    "ClosingSquareBracket": 93, "Semicolon": 59, "Comma": 44, "Period": 46, "Slash": 47, "Apostrophe": 39
};
(function() {
    var i;
    for (i = 0; i < 10; i++) {
        lyr.KeyboardKey["Numeric" + i] = 48 + i;
    }
    for (i = 0; i < 26; i++) {
        lyr.KeyboardKey[String.fromCharCode(65 + i)] = 65 + i;
    }
    var names = ["Esc"];
    for (i = 1; i <= 12; i++) {
        names.push("F" + i);
    }
    names = names.concat(["Pause", "Insert", "Delete", "Backspace", "Enter", "Space", "PrintScreen", "Home", "End",
        "PageUp", "PageDown", "Tab", "NumLock", "ScrollLock", "CapsLock", "WindowsKey", "AppKey", "KeyLeft",
        "KeyRight", "KeyUp", "KeyDown", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
        "RightAlt", "KeyNone"]);
    for (i = 0; i < names.length; i++) {
        lyr.KeyboardKey[names[i]] = 256 + i;
    }
})();
lyr.MouseButton = { "MouseLeft": -16535, "MouseMiddle": -16534, "MouseRight": -16533, "MouseNone": 0 };
lyr.SpecialKey = { "HoldsControl": -16538, "HoldsAlt": -16537, "HoldsShift": -16536 };

lyr.pipeline = function(r) {
    var sceneSteps = function(prefix) {
        return {
            "r": r,
            "eachFrame": function(step, ctx, fn) { this$(prefix + "EachFrame")(r, step, ctx, fn); },
            "eachMS": function(step, interval, ctx, fn) { this$(prefix + "EachMS")(r, step, interval, ctx, fn); },
            "oneShot": function(step, ctx, fn) { this$(prefix + "OneShot")(r, step, ctx, fn); },
            "delayed": function(step, interval, ctx, fn) { this$(prefix + "Delayed")(r, step, interval, ctx, fn); }
        };
    };
    var eventSteps = function(prefix, ev) {
        return {
            "r": r,
            "ev": ev,
            "eachFrame": function(step, ctx, fn) { this$(prefix + "EachFrame")(r, ev, step, ctx, fn); },
            "eachMS": function(step, interval, ctx, fn) {
                this$(prefix + "EachMS")(r, ev, step, interval, ctx, fn);
            },
            "oneShot": function(step, ctx, fn) { this$(prefix + "OneShot")(r, ev, step, ctx, fn); },
            "delayed": function(step, interval, ctx, fn) {
                this$(prefix + "Delayed")(r, ev, step, interval, ctx, fn);
            }
        };
    };
    var this$ = function(name) { return (function() { return this; })()["LyrPipeline" + name]; };
    return {
        "r": r,
        "beforeScene": function() { return sceneSteps("BeforeScene"); },
        "afterScene": function() { return sceneSteps("AfterScene"); },
        "beforeEvent": function(ev) { return eventSteps("BeforeEvent", ev); },
        "afterEvent": function(ev) { return eventSteps("AfterEvent", ev); }
    };
};

lyr.Camera = LyrCamera;
lyr.OrthographicCamera = LyrOrthographicCamera;
lyr.Camera.prototype.move = function(o) {
    if (typeof o.z != "undefined") {
        return this.move3d(o);
    }
    return this.move2d(o);
};
lyr.OrthographicCamera.prototype.move = lyr.Camera.prototype.move;
lyr.Scene = LyrScene;
lyr.Sprite3D = LyrSprite3D;
lyr.Label = LyrLabel;
lyr.Label.prototype.setFont = function(font, r, tree) { return LyrLabelSetFont(this, font, r, tree); };
lyr.Label.OverflowStrategy = { "LOS_VISIBLE": 0, "LOS_HIDDEN": 1, "LOS_ELLIPSIS": 2 };
lyr.Label.BreakText = { "LBT_NORMAL": 0, "LBT_BREAK_WORD": 1 };
lyr.Label.TextEllipsisPosition = { "LTEP_BEGIN": 0, "LTEP_MIDDLE": 1, "LTEP_END": 2 };
lyr.Sprite2D = LyrSprite2D;
lyr.Sprite2D.Options = LyrSprite2DOptions;

lyr.p2d.isPoint2D = function(o) {
    return typeof o == "object" && o !== null && typeof o.x == "number" && typeof o.y == "number";
};
lyr.p2d.isRect2D = function(o) {
    try {
        return LyrP2DRect2D(o);
    } catch (e) {
        return false;
    }
};
lyr.p2d.Matrix2x2 = {};
lyr.p2d.Matrix2x2.counterclockwise = function(angle) {
    return [[Math.cos(angle), -Math.sin(angle)], [Math.sin(angle), Math.cos(angle)], [0, 0]];
};
lyr.p2d.Matrix2x2.multiply = function(m, p) {
    return new lyr.Point2D(p.x * m[0][0] + p.y * m[1][0], p.x * m[0][1] + p.y * m[1][1]);
};
lyr.p2d.BoundType = { "BT_LEFT": 0, "BT_RIGHT": 1, "BT_DOWN": 2, "BT_UP": 3 };

lyr.p2d.Bound = function(type, position) {
    if (typeof type == "undefined") {
        type = lyr.p2d.BoundType.BT_LEFT;
    }
    if (typeof position == "undefined") {
        position = 0;
    }
    if (type < 0 || type > 3) {
        throw new TypeError("Argument 0 is not a lyr::p2d::BoundType");
    }
    this.type = type;
    this.position = position;
    this.clone = function() { return new lyr.p2d.Bound(this.type, this.position); };
    this.center = function() { return new lyr.Point2D(0, 0); };
    this.rotate = function(angle) {};
    this.move = function(v) {};
    this.dump = function() {
        return ["Left", "Right", "Bottom", "Top"][this.type] + " bound at " + this.position;
    };
};

lyr.p2d.Line = function(cx1, cy1, cx2, cy2) {
    var isPoint = lyr.p2d.isPoint2D;
    var checkPoint = function(d) {
        if (!isPoint(d)) {
            throw new TypeError("Could not match argument 1 with type lyr::Point2D");
        }
    };
    var setCutter = function(x1, y1, x2, y2, where) {
        if (typeof x2 == "undefined" && typeof y2 == "undefined") {
            if (typeof x1 == "undefined" && typeof y1 == "undefined") {
                this.m_c = [new lyr.Point2D(0, 0), new lyr.Point2D(0, 0)];
                return;
            }
            if (typeof y1 == "undefined") {
                if (Array.isArray(x1) && x1.length == 2 && isPoint(x1[0]) && isPoint(x1[1])) {
                    this.m_c = x1;
                    return;
                }
                throw new TypeError("Argument 0 is not a lyr::p2d::Cutter2D instance");
            }
            if (isPoint(x1) && isPoint(y1)) {
                this.m_c = [x1, y1];
                return;
            }
            throw new TypeError("Arguments 0 and 1 must have type lyr::Point2D");
        }
        if (typeof x1 == "number" && typeof y1 == "number" && typeof x2 == "number" && typeof y2 == "number") {
            this.m_c = [new lyr.Point2D(x1, y1), new lyr.Point2D(x2, y2)];
            return;
        }
        throw new TypeError("Could not match call arguments for " + where);
    };
    this.setCutter = function(x1, y1, x2, y2) { setCutter.call(this, x1, y1, x2, y2, "lyr.p2d.Line.setCutter"); };
    this.cutter = function() { return this.m_c; };
    this.p1 = function() { return this.m_c[0]; };
    this.p2 = function() { return this.m_c[1]; };
    this.setP1 = function(d) { checkPoint(d); this.m_c[0] = d; };
    this.setP2 = function(d) { checkPoint(d); this.m_c[1] = d; };
    this.center = function() {
        return new lyr.Point2D((this.m_c[0].x + this.m_c[1].x) / 2, (this.m_c[0].y + this.m_c[1].y) / 2);
    };
    this.move = function(d) {
        checkPoint(d);
        this.m_c = [new lyr.Point2D(this.m_c[0].x + d.x, this.m_c[0].y + d.y),
                    new lyr.Point2D(this.m_c[1].x + d.x, this.m_c[1].y + d.y)];
    };
    this.rotate = function(angle) {
        if (typeof angle != "number") {
            throw new TypeError("Could not match argument 1 with type double");
        }
        var c = this.center();
        var m = lyr.p2d.Matrix2x2.counterclockwise(angle);
        var turn = function(p) {
            var local = new lyr.Point2D(p.x - c.x, p.y - c.y);
            var r = lyr.p2d.Matrix2x2.multiply(m, local);
            return new lyr.Point2D(r.x + c.x, r.y + c.y);
        };
        this.m_c = [turn(this.m_c[0]), turn(this.m_c[1])];
    };
    this.resizeBy = function(v) {
        checkPoint(v);
        var p1 = this.m_c[0], p2 = this.m_c[1];
        var n = lyr.p2d.unit(new lyr.Point2D(p2.x - p1.x, p2.y - p1.y));
        var length = lyr.p2d.scalar(n, v);
        var vec = new lyr.Point2D(n.x * length, n.y * length);
        this.m_c = [new lyr.Point2D(p1.x - vec.x, p1.y - vec.y), new lyr.Point2D(p2.x + vec.x, p2.y + vec.y)];
    };
    this.dump = function() {
        return "Line at (" + this.m_c[0].x + ", " + this.m_c[0].y + ") - (" + this.m_c[1].x + ", " +
            this.m_c[1].y + ")";
    };
    this.clone = function() {
        var copy = function(p) { return new lyr.Point2D(p.x, p.y); };
        return new lyr.p2d.Line([copy(this.m_c[0]), copy(this.m_c[1])]);
    };
    setCutter.call(this, cx1, cy1, cx2, cy2, "lyr.p2d.Line constructor");
};

lyr.p2d.Rectangle = function(o) {
    this.setRect = function(r) {
        if (!lyr.p2d.isRect2D(r)) {
            throw new TypeError("Argument 0 is not a lyr::Rect2D");
        }
        this.m_rect = r;
    };
    this.point = function(i) {
        if (typeof i != "number") {
            throw new TypeError("Argument 0 is not a number");
        }
        if (!(i > -1 && i < 4)) {
            throw new TypeError("Please, specify value in [0..3] range");
        }
        return this.m_rect["p" + i]();
    };
    this.points = function() { return [this.point(0), this.point(1), this.point(2), this.point(3)]; };
    this.rect = function() { return this.m_rect; };
    this.center = function() {
        var a = this.point(0), b = this.point(2);
        return new lyr.Point2D((a.x + b.x) / 2, (a.y + b.y) / 2);
    };
    this.rotate = function(angle) {
        if (typeof angle != "number") {
            throw new TypeError("Argument 0 is not a number");
        }
        this.m_rect = lyr.rotate(this.m_rect, angle);
    };
    this.moveBy = function(d) {
        if (!lyr.p2d.isPoint2D(d)) {
            throw new TypeError("Argument 0 is not a lyr::Point2D");
        }
        this.m_rect = lyr.moveBy(d, this.m_rect);
    };
    this.resizeBy = function(v) {
        if (!lyr.p2d.isPoint2D(v)) {
            throw new TypeError("Argument 0 is not a lyr::Point2D");
        }
        var p = this.points();
        var moved = function(q, dx, dy) { return new lyr.Point2D(q.x + dx, q.y + dy); };
        this.m_rect = new lyr.Rect2D(moved(p[0], -v.x, -v.y), moved(p[1], v.x, -v.y), moved(p[2], v.x, v.y),
                                     moved(p[3], -v.x, v.y));
    };
    this.dump = function() {
        var p = this.points();
        return "Rectangle:\n[{0}, {1} - {2}, {3}]\n[{4}, {5} - {6}, {7}]\n"
            .replace("{0}", p[0].x).replace("{1}", p[0].y).replace("{2}", p[1].x).replace("{3}", p[1].y)
            .replace("{4}", p[3].x).replace("{5}", p[3].y).replace("{6}", p[2].x).replace("{7}", p[2].y);
    };
    this.clone = function() { return new lyr.p2d.Rectangle(this.m_rect.clone()); };
    if (typeof o == "undefined") {
        o = new lyr.Rect2D();
    }
    this.setRect(o);
};

lyr.p2d.Circle = function(center, radius) {
    this.setCenter = function(c) {
        if (!lyr.p2d.isPoint2D(c)) {
            throw new TypeError("Argument 0 is not a lyr::Point2D");
        }
        this.m_center = c;
    };
    this.setRadius = function(r) {
        if (typeof r != "number") {
            throw new TypeError("Argument 0 is not a number");
        }
        this.m_radius = r;
    };
    this.center = function() { return this.m_center; };
    this.centerRef = this.center;
    this.radius = function() { return this.m_radius; };
    this.rotate = function(angle) {
        if (typeof angle != "number") {
            throw new TypeError("Argument 0 is not a number");
        }
    };
    this.moveBy = function(d) {
        if (!lyr.p2d.isPoint2D(d)) {
            throw new TypeError("Argument 0 is not a lyr::Point2D");
        }
        this.m_center = new lyr.Point2D(this.m_center.x + d.x, this.m_center.y + d.y);
    };
    this.move = this.moveBy;
    this.resizeBy = function(v) {
        if (v.x > 0 || v.y > 0) {
            this.m_radius += lyr.p2d.modulo(v);
        } else {
            this.m_radius -= lyr.p2d.modulo(v);
        }
    };
    this.dump = function() {
        return "Circle with center (" + this.m_center.x + "," + this.m_center.y + ") and radius " + this.m_radius;
    };
    this.clone = function() {
        return new lyr.p2d.Circle(new lyr.Point2D(this.m_center.x, this.m_center.y), this.m_radius);
    };
    this.setCenter(typeof center == "undefined" ? new lyr.Point2D(0, 0) : center);
    this.setRadius(typeof radius == "undefined" ? 0 : radius);
};

lyr.animations = {};
lyr.animations.easing = {};
lyr.animations.easing.Types = {};
(function() {
    var add = function(name, value) {
        lyr.animations.easing[name] = value;
        lyr.animations.easing.Types[name] = value;
    };
    add("ATTT_Linear", 0);
    var kinds = ["Sine", "Quad", "Cubic", "Quart", "Quint", "Expo", "Circ", "Elastic", "Back", "Bounce"];
    for (var i = 0; i < kinds.length; i++) {
        add("ATTT_In" + kinds[i], 1 + 3 * i);
        add("ATTT_Out" + kinds[i], 2 + 3 * i);
        add("ATTT_InOut" + kinds[i], 3 + 3 * i);
    }
})();

LyrLayoutsSerializableCellToString = function() {
    var o = {
        "Width": "#Width#",
        "Height": "#Height#",
        "RowSpan": this.RowSpan,
        "ColSpan": this.ColSpan,
        "VAlign": "#VAlign#",
        "HAlign": "#HAlign#",
        "Children": this.Children,
        "StackingType": "#StackingType#",
        "PaddingTop": this.PaddingTop,
        "PaddingBottom": this.PaddingBottom,
        "PaddingLeft": this.PaddingLeft,
        "PaddingRight": this.PaddingRight,
        "AssignedArea": "#ASSIGNEDAREA#",
        "Row": this.Row,
        "Col": this.Col
    };
    var text = JSON.stringify(o, null, 2);
    var lengthText = lyr.layouts.LengthValue.prototype.toString;
    text = text.replace("\"#Width#\"", lengthText.call(this.Width));
    text = text.replace("\"#Height#\"", lengthText.call(this.Height));
    text = text.replace("\"#VAlign#\"", ["lyr.layouts.LVA_Top", "lyr.layouts.LVA_Middle",
                                          "lyr.layouts.LVA_Bottom"][this.VAlign]);
    text = text.replace("\"#HAlign#\"", ["lyr.layouts.LHA_Left", "lyr.layouts.LHA_Middle",
                                          "lyr.layouts.LHA_Right"][this.HAlign]);
    text = text.replace("\"#StackingType#\"", ["lyr.layouts.LST_Horizontal", "lyr.layouts.LST_Vertical",
                                                "lyr.layouts.LST_NoStacking"][this.StackingType]);
    text = text.replace("\"#ASSIGNEDAREA#\"", lyr.Rect2D.prototype.toString.call(this.AssignedArea));
    return "lyr::layouts::SerializableCell(" + text + ")";
};
