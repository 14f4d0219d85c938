// Stand-ins for the globals the built-in library aliases that other script exposures bring; a global that
// already exists is kept.
(function(g) {
    var point = function(name, fields) {
        if (typeof g[name] != "undefined") {
            return;
        }
        g[name] = function() {
            for (var i = 0; i < fields.length; i++) {
                this[fields[i]] = typeof arguments[i] == "undefined" ? 0 : arguments[i];
            }
        };
    };
    point("LyrPoint2D", ["x", "y"]);
    point("LyrPoint3D", ["x", "y", "z"]);
    point("LyrPoint2I", ["x", "y"]);
    point("LyrPoint3I", ["x", "y", "z"]);
    point("LyrP2DVector", ["x", "y"]);
    point("LyrSize2D", ["width", "height"]);
    point("LyrSize2I", ["width", "height"]);
    var rect = function(name) {
        if (typeof g[name] != "undefined") {
            return;
        }
        g[name] = function(a, b, c, d) {
            var q = [a, b, c, d];
            this.p0 = function() { return q[0]; };
            this.p1 = function() { return q[1]; };
            this.p2 = function() { return q[2]; };
            this.p3 = function() { return q[3]; };
        };
    };
    rect("LyrRect2D");
    rect("LyrRect2I");
    rect("LyrRectPoint3D");
    var colour = function(name, fields) {
        if (typeof g[name] != "undefined") {
            return;
        }
        g[name] = function() {
            for (var i = 0; i < fields.length; i++) {
                this[fields[i]] = String.fromCharCode(arguments[i] || 0);
            }
        };
    };
    colour("LyrColor", ["r", "g", "b"]);
    colour("LyrAColor", ["r", "g", "b", "a"]);
    var functions = {
        "LyrP2DModulo": function(v) { return Math.sqrt(v.x * v.x + v.y * v.y); },
        "LyrP2DUnit": function(v) {
            var m = Math.sqrt(v.x * v.x + v.y * v.y);
            return new LyrPoint2D(v.x / m, v.y / m);
        },
        "LyrP2DScalar": function(a, b) { return a.x * b.x + a.y * b.y; },
        "LyrP2DRect2D": function(o) { return typeof o == "object" && o !== null && typeof o.p0 == "function"; }
    };
    for (var name in functions) {
        if (typeof g[name] == "undefined") {
            g[name] = functions[name];
        }
    }
    var plain = ["LyrWay", "LyrP2DBasis", "LyrP2DOrtho", "LyrSettings", "LyrTimer",
        "LyrThread", "LyrLog", "LyrLogRef", "LyrLogConsoleTarget", "LyrLogFileTarget", "LyrMutex",
        "LyrSemaphore", "LyrMouseCursor", "LyrResourceTree", "LyrDBDatabase", "LyrDBTable", "LyrDbCustomObject",
        "LyrInputQuitEvent", "LyrInputMouseLeaveEvent", "LyrInputActivateEvent", "LyrInputDeactivateEvent",
        "LyrInputKeyPressEvent", "LyrInputKeyReleaseEvent", "LyrInputMouseMoveEvent", "LyrInputMouseEnterEvent",
        "LyrInputMousePressEvent", "LyrInputMouseReleaseEvent", "LyrInputMouseDoubleClickEvent",
        "LyrInputMouseWheelEvent", "LyrInputResizeEvent", "LyrIsValidKeyboardKey", "LyrKeyToStringAsInt",
        "LyrDefaultKeyIfNotValid", "LyrSprite3D", "LyrLabel",
        "LyrSprite2D", "LyrSprite2DOptions"];
    for (var i = 0; i < plain.length; i++) {
        if (typeof g[plain[i]] == "undefined") {
            g[plain[i]] = function() {};
        }
    }
})(this);
