// The picture scaled by the graphics processor (hosts/web/web_host.js uses it): the game's
// 640x480 colour indices are a texture, of which each picture replaces only the part that
// changed, and a small fragment shader looks every canvas pixel's colours up in the 16
// colours and scales them with the sharp rule, straight to the device's pixels. The main
// thread only hands over the changed bytes: the scale costs it nothing at any size.
//
// The sharp rule: for a canvas pixel's centre X (in canvas pixels) at S canvas pixels a game
// pixel, its first game pixel is I = floor(X / S - 1/2) and the next one weighs
// clamp(X - (I + 1) S + 1/2, 0, 1): nearest inside a game pixel, and only the one canvas
// pixel where two game pixels meet mixes them, by how much of it each covers. A whole
// factor gives nearest alone. The same in both directions.
mergeInto(LibraryManager.library, {
  $WebGlPicture: {
    // GLSL ES 1.00, which WebGL 1 and 2 both take. Two passes: the changed game pixels'
    // colours looked up into a 640x480 texture (the palette a texture too: a fragment
    // shader of WebGL 1 may index a uniform array only by a constant), then each canvas
    // pixel read from it once, at the point where the graphics processor's own linear
    // filter gives the sharp rule's mix of its two game pixels (at a game pixel's centre
    // the filter takes that pixel alone).
    VERTICES: 'attribute vec2 corner;\n' +
      'void main() { gl_Position = vec4(corner, 0.0, 1.0); }\n',
    PRECISION: '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n',
    LOOK_UP: 'uniform sampler2D indices;\n' + // 640x480, an index a byte
      'uniform sampler2D palette;\n' + // 16x1, the colours
      'void main() {\n' +
      '  float index = floor(texture2D(indices, gl_FragCoord.xy / vec2(640.0, 480.0)).r * 255.0 + 0.5);\n' +
      '  gl_FragColor = texture2D(palette, vec2((index + 0.5) / 16.0, 0.5));\n' +
      '}\n',
    SCALE: 'uniform sampler2D colours;\n' + // 640x480, filtered linearly
      'uniform vec2 size;\n' + // the canvas's pixels
      'uniform vec2 scale;\n' + // canvas pixels a game pixel
      'void main() {\n' +
      '  vec2 at = vec2(gl_FragCoord.x, size.y - gl_FragCoord.y);\n' + // from the top left
      '  vec2 first = floor(at / scale - 0.5);\n' +
      '  vec2 next = clamp(at - (first + 1.0) * scale + 0.5, 0.0, 1.0);\n' +
      '  gl_FragColor = vec4(texture2D(colours, (first + 0.5 + next) / vec2(640.0, 480.0)).rgb, 1.0);\n' +
      '}\n',

    // The picture on TARGET (a canvas, or the OffscreenCanvas it handed over) from the
    // game's indices and palette (addresses in the WebAssembly memory); null where the
    // browser gives no WebGL, and TARGET is then still free for a 2D context.
    create: function(target, indices, palette) {
      // The canvas keeps what it shows between pictures: each one draws only where the
      // game's pixels changed.
      var options = {alpha: false, antialias: false, depth: false, stencil: false,
                     premultipliedAlpha: false, preserveDrawingBuffer: true};
      var gl = null, two = false;
      try {
        gl = target.getContext('webgl2', options);
        two = !!gl;
        if (!gl) gl = target.getContext('webgl', options) || target.getContext('experimental-webgl', options);
      } catch (e) {
        gl = null;
      }
      if (!gl) return null;
      var picture = {gl: gl, two: two, target: target, indices: indices, palette: palette,
                     width: target.width, height: target.height};
      if (!WebGlPicture.build(picture)) return null;
      // A context lost (the graphics processor reset, or its memory wanted elsewhere) is
      // built again when the browser gives it back, from the indices the canvas shows.
      if (target.addEventListener) {
        target.addEventListener('webglcontextlost', function(event) { event.preventDefault(); });
        target.addEventListener('webglcontextrestored', function() { WebGlPicture.build(picture); });
      }
      return picture;
    },

    compile: function(gl, kind, text) {
      var shader = gl.createShader(kind);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      return shader;
    },

    program: function(gl, pixels) {
      var program = gl.createProgram();
      gl.attachShader(program, WebGlPicture.compile(gl, gl.VERTEX_SHADER, WebGlPicture.VERTICES));
      gl.attachShader(program, WebGlPicture.compile(gl, gl.FRAGMENT_SHADER, WebGlPicture.PRECISION + pixels));
      gl.bindAttribLocation(program, 0, 'corner');
      gl.linkProgram(program);
      return gl.getProgramParameter(program, gl.LINK_STATUS) ? program : null;
    },

    // The programs, the triangle that covers the target, the textures (0: the indices,
    // 1: the palette, 2: the colours) and the colours' framebuffer.
    build: function(p) {
      var gl = p.gl;
      p.lookUp = WebGlPicture.program(gl, WebGlPicture.LOOK_UP);
      p.scaling = WebGlPicture.program(gl, WebGlPicture.SCALE);
      if (!p.lookUp || !p.scaling) return false;
      gl.useProgram(p.lookUp);
      gl.uniform1i(gl.getUniformLocation(p.lookUp, 'indices'), 0);
      gl.uniform1i(gl.getUniformLocation(p.lookUp, 'palette'), 1);
      gl.useProgram(p.scaling);
      gl.uniform1i(gl.getUniformLocation(p.scaling, 'colours'), 2);
      p.size = gl.getUniformLocation(p.scaling, 'size');
      p.scale = gl.getUniformLocation(p.scaling, 'scale');
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      gl.activeTexture(gl.TEXTURE2);
      var colours = WebGlPicture.texture(gl, gl.LINEAR);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 640, 480, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      p.framebuffer = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, p.framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, colours, 0);
      var complete = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      if (!complete) return false;
      gl.activeTexture(gl.TEXTURE1);
      WebGlPicture.texture(gl, gl.NEAREST);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 16, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                    HEAPU8.subarray(p.palette, p.palette + 64));
      gl.activeTexture(gl.TEXTURE0);
      WebGlPicture.texture(gl, gl.NEAREST);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, 640, 480, 0, gl.LUMINANCE, gl.UNSIGNED_BYTE, null);
      if (p.two) gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 640); // a part's rows lie 640 apart
      WebGlPicture.resize(p, p.width, p.height);
      WebGlPicture.show(p, 0, 0, 640, 480); // the first picture: the canvas black
      return gl.getError() === gl.NO_ERROR;
    },

    texture: function(gl, filter) {
      var texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      return texture;
    },

    // The colours of the game pixels LEFT, TOP, WIDTH x HEIGHT, from their indices.
    lookUp: function(p, left, top, width, height) {
      var gl = p.gl;
      gl.bindFramebuffer(gl.FRAMEBUFFER, p.framebuffer);
      gl.viewport(0, 0, 640, 480);
      gl.useProgram(p.lookUp);
      gl.enable(gl.SCISSOR_TEST);
      gl.scissor(left, top, width, height); // the texture's rows as the game's, from the top
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, p.width, p.height);
      gl.useProgram(p.scaling);
    },

    // The canvas holds WIDTH x HEIGHT pixels, the picture drawn anew over them all.
    resize: function(p, width, height) {
      var gl = p.gl;
      if (p.target.width !== width) p.target.width = width;
      if (p.target.height !== height) p.target.height = height;
      p.width = width;
      p.height = height;
      gl.viewport(0, 0, width, height);
      gl.uniform2f(p.size, width, height);
      gl.uniform2f(p.scale, width / 640, height / 480);
      gl.disable(gl.SCISSOR_TEST);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    },

    // The game pixels LEFT, TOP, WIDTH x HEIGHT changed: their indices into the texture
    // (WebGL 2 takes the part alone; WebGL 1 its whole rows), their colours looked up,
    // then the canvas pixels they reach drawn again, a game pixel more on every side for
    // the mixes at the edges.
    show: function(p, left, top, width, height) {
      var gl = p.gl;
      if (p.two) {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, left, top, width, height, gl.LUMINANCE, gl.UNSIGNED_BYTE,
                         HEAPU8, p.indices + top * 640 + left);
      } else {
        var from = p.indices + top * 640;
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, top, 640, height, gl.LUMINANCE, gl.UNSIGNED_BYTE,
                         HEAPU8.subarray(from, from + height * 640));
      }
      WebGlPicture.lookUp(p, left, top, width, height);
      var sx = p.width / 640, sy = p.height / 480;
      var x0 = Math.max(0, Math.floor((left - 1) * sx));
      var x1 = Math.min(p.width, Math.ceil((left + width + 1) * sx));
      var y0 = Math.max(0, Math.floor((top - 1) * sy));
      var y1 = Math.min(p.height, Math.ceil((top + height + 1) * sy));
      gl.scissor(x0, p.height - y1, x1 - x0, y1 - y0); // counted from the bottom
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    },
  },
});
