#include "gui/MoleculeView.h"

#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QQuaternion>
#include <QTimer>
#include <QVector2D>
#include <QVector3D>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace quarnel {

// How the view draws.
//
// Every atom is one primitive: a screen-aligned square (a point sprite, or an instance of a triangle around
// it when the atoms grow larger than the points the driver draws) over its sphere and the halves of its
// bonds, each half a cylinder from the atom's centre to the middle of the bond. The fragment shader casts the
// pixel's ray against the sphere and those cylinders, shades the nearest hit and writes its depth. One
// primitive per atom rather than one per sphere and per cylinder keeps the vertex work of a software renderer
// small: Mesa's llvmpipe spends most of a frame of 230,000 instanced quads on the instances themselves, and a
// third of that on 65,000 points. An atom with more bonds than a primitive holds gets further primitives
// without a sphere for the rest.
//
// An image larger than the GL draws at once (its largest framebuffer or viewport) is drawn in tiles, each
// with the piece of the image's projection that falls on it, and put together.

namespace {

constexpr int kSegments = 6;  // half-bonds per primitive
constexpr int kVec4PerPrimitive = 2 + kSegments;

constexpr float kAtomRadius = 0.27f;          // of the mean bond length
constexpr float kBondRadius = 0.085f;         // likewise
constexpr float kBetweenLayersRadius = 0.5f;  // of a bond's radius
constexpr float kFieldOfView = 30.0f;         // degrees, the whole height of a fitted view
constexpr float kFitMargin = 1.06f;
constexpr int kDenseMargin = 16;  // pixels drawn beyond the view's border in the dense mode
// The sides of the tiles an image is drawn in when it is larger than the GL draws at once: at most the
// largest, and halved down to the smallest while the GL cannot make their framebuffers.
constexpr int kLargestTile = 4096;
constexpr int kSmallestTile = 64;

// The colors of the bonds, the background (top and bottom) and the light, in the shaders.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aCentre;   // xyz, sphere radius (0: none)
layout(location = 1) in vec4 aColor;    // rgb, the half-bonds in use
layout(location = 2) in vec4 aSeg0;     // half-bond: xyz from the centre, w = 1 + flags (0: none)
layout(location = 3) in vec4 aSeg1;
layout(location = 4) in vec4 aSeg2;
layout(location = 5) in vec4 aSeg3;
layout(location = 6) in vec4 aSeg4;
layout(location = 7) in vec4 aSeg5;

uniform mat4 uModelView;
uniform mat4 uProjection;
uniform vec2 uViewportOrigin;
uniform vec2 uViewportPx;
uniform bool uTriangles;   // three vertices per primitive instead of one point
uniform float uBondRadius;

flat out vec4 vCentre;     // view space, sphere radius
flat out vec4 vColor;      // rgb, the half-bonds in use
flat out vec3 vWindow;     // the centre in window pixels, and view units per pixel there
flat out vec4 vSeg[6];     // view space

void main() {
  vec3 c = (uModelView * vec4(aCentre.xyz, 1.0)).xyz;
  mat3 r = mat3(uModelView);
  vec4 segs[6] = vec4[6](aSeg0, aSeg1, aSeg2, aSeg3, aSeg4, aSeg5);
  // The reach of the primitive across the view.
  float bound = aCentre.w;
  for (int i = 0; i < 6; ++i) {
    vec3 e = r * segs[i].xyz;
    vSeg[i] = vec4(e, segs[i].w);
    if (segs[i].w > 0.0) bound = max(bound, length(e.xy) + uBondRadius);
  }
  vCentre = vec4(c, aCentre.w);
  vColor = aColor;

  vec4 clip = uProjection * vec4(c, 1.0);
  vec2 ndc = clip.xy / clip.w;
  // View units per pixel at the centre's depth: the primitive is drawn as seen straight on.
  float perPx = 2.0 * clip.w / (uProjection[1][1] * uViewportPx.y);
  vWindow = vec3((ndc * 0.5 + 0.5) * uViewportPx + uViewportOrigin, perPx);
  float radiusPx = bound / perPx + 1.0;
  float z = clamp(clip.z / clip.w, -0.9999, 0.9999);
  if (uTriangles) {
    int corner = gl_VertexID % 3;
    vec2 dir = corner == 0 ? vec2(0.0, 2.0) : corner == 1 ? vec2(-1.7320508, -1.0) : vec2(1.7320508, -1.0);
    gl_Position = vec4(ndc + dir * radiusPx * 2.0 / uViewportPx, z, 1.0);
  } else {
    gl_Position = vec4(ndc, z, 1.0);
    gl_PointSize = 2.0 * radiusPx;
  }
}
)";

// The light both fragment shaders share: a key light, a fill light, a highlight and a darker rim, on a
// surface color and the unit normal the fragment shows (towards the viewer: z > 0).
const char* const kShading = R"(
vec3 Shade(vec3 base, vec3 normal) {
  vec3 key = normalize(vec3(-0.45, 0.60, 0.66));
  vec3 fill = normalize(vec3(0.55, -0.25, 0.80));
  float diffuse = max(dot(normal, key), 0.0);
  float back = max(dot(normal, fill), 0.0);
  float shine = pow(max(dot(normal, normalize(key + vec3(0.0, 0.0, 1.0))), 0.0), 48.0);
  float rim = 1.0 - normal.z;
  vec3 color = base * (0.30 + 0.62 * diffuse + 0.18 * back) + vec3(0.30 * shine);
  return color * (1.0 - 0.30 * rim * rim * rim);
}
)";

// A fragment shader: its version line, the shared light, then its own declarations and main.
std::string FragmentShader(const char* body) { return std::string("#version 330 core\n") + kShading + body; }

const char* const kFragmentBody = R"(
flat in vec4 vCentre;
flat in vec4 vColor;
flat in vec3 vWindow;
flat in vec4 vSeg[6];

uniform mat4 uProjection;
uniform float uBondRadius;
uniform vec2 uFog;          // view depths where the haze starts and is strongest
uniform vec3 uFogColor;

out vec4 fragColor;

const vec3 kSingle = vec3(0.70, 0.72, 0.76);
const vec3 kAromatic = vec3(0.88, 0.66, 0.27);
const vec3 kBetween = vec3(0.50, 0.52, 0.56);

// Half-bond s (xyz from the centre, w = 1 + its flags, 0 for none) at the pixel q, when nearer than `best`.
void Segment(vec4 s, vec2 q, inout float best, inout vec3 normal, inout float along, inout float kind,
             inout float side) {
  if (s.w <= 0.0) return;
  float flags = s.w - 1.0;
  float rb = flags >= 4.0 ? uBondRadius * 0.5 : uBondRadius;
  vec2 e = s.xy;
  float t = clamp(dot(q, e) / max(dot(e, e), 1e-12), 0.0, 1.0);
  vec2 w = q - e * t;
  float w2 = dot(w, w);
  if (w2 < rb * rb) {
    float h = sqrt(rb * rb - w2);
    float z = s.z * t + h;
    if (z > best) {
      best = z;
      normal = vec3(w, h) / rb;
      along = t;
      kind = flags;
      side = dot(w, vec2(-e.y, e.x)) / (rb * max(length(e), 1e-12));
    }
  }
}

void main() {
  // The pixel across the view from the centre, in view units; the surfaces are taken as seen straight on,
  // each point's height towards the viewer found from its distance to the sphere's centre or the bond's
  // axis.
  vec2 q = (gl_FragCoord.xy - vWindow.xy) * vWindow.z;
  float best = -1e30;
  vec3 normal = vec3(0.0);
  vec3 base = vColor.rgb;
  float along = 0.0;
  float kind = -1.0;  // -1: the sphere, otherwise the bond's flags
  float side = 0.0;

  float radius = vCentre.w;
  float d2 = dot(q, q);
  if (d2 < radius * radius) {
    float h = sqrt(radius * radius - d2);
    best = h;
    normal = vec3(q, h) / radius;
  }
  Segment(vSeg[0], q, best, normal, along, kind, side);
  Segment(vSeg[1], q, best, normal, along, kind, side);
  Segment(vSeg[2], q, best, normal, along, kind, side);
  Segment(vSeg[3], q, best, normal, along, kind, side);
  if (vColor.a > 4.0) {
    Segment(vSeg[4], q, best, normal, along, kind, side);
    Segment(vSeg[5], q, best, normal, along, kind, side);
  }
  if (best < -1e29) discard;

  if (kind >= 0.0) {
    bool aromatic = mod(kind, 2.0) >= 1.0;
    bool second = mod(kind, 4.0) >= 2.0;
    bool between = kind >= 4.0;
    base = between ? kBetween : aromatic ? kAromatic : kSingle;
    // Aromatic bonds: a dashed dark line down the middle, as in a drawn formula.
    if (aromatic && !between && abs(side) < 0.33 && fract(along * 2.5 + 0.25) < 0.5) base *= 0.55;
    if (second) base = mix(base, vec3(1.0), 0.35);
  }

  vec3 p = vCentre.xyz + vec3(q, best);
  vec3 color = Shade(base, normal);
  float haze = clamp((-p.z - uFog.x) / max(uFog.y - uFog.x, 1e-6), 0.0, 1.0);
  color = mix(color, uFogColor, 0.40 * haze);
  fragColor = vec4(color, 1.0);

  vec4 clip = uProjection * vec4(p, 1.0);
  gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
}
)";

// The gradient runs over the whole image: uSpan is where the bottom and the top of the viewport stand in its
// height (0 and 1 for the whole image, less for a tile).
const char* const kBackgroundVertex = R"(#version 330 core
uniform vec2 uSpan;
out float vHeight;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vHeight = mix(uSpan.x, uSpan.y, p.y * 0.5 + 0.5);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kBackgroundFragment = R"(#version 330 core
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)), 1.0); }
)";

// Atoms only, when the molecule is so far away that its bonds are thinner than a pixel: each atom one small
// point of its sphere's size, shaded from the point's own coordinates, its depth that of its centre, so that
// the GL drops hidden pixels before shading them. The vertex carries no bonds: it is a quarter of the
// detailed one's work.
const char* const kDenseVertex = R"(#version 330 core
layout(location = 0) in vec3 aCentre;
layout(location = 1) in vec4 aColor;

uniform mat4 uModelView;
uniform mat4 uProjection;
uniform float uRadius;     // the atom's, in view units
uniform float uPxPerUnit;  // pixels per view unit at distance 1 (perspective) or anywhere (orthographic)
uniform bool uPerspective;
uniform vec2 uFog;
uniform vec3 uFogColor;

flat out vec3 vColor;
flat out float vHaze;
flat out vec2 vDepth;  // the window depth of the centre, and how much nearer the sphere's front is

void main() {
  vec4 v = uModelView * vec4(aCentre, 1.0);
  gl_Position = uProjection * v;
  vec4 front = uProjection * vec4(v.xy, v.z + uRadius, 1.0);
  float centre = gl_Position.z / gl_Position.w;
  vDepth = vec2(centre, centre - front.z / front.w) * 0.5 + vec2(0.5, 0.0);
  float w = uPerspective ? -v.z : 1.0;
  gl_PointSize = max(2.0 * uRadius * uPxPerUnit / max(w, 1e-6), 1.0);
  vColor = aColor.rgb;
  vHaze = 0.40 * clamp((-v.z - uFog.x) / max(uFog.y - uFog.x, 1e-6), 0.0, 1.0);
}
)";

const char* const kDenseFragmentBody = R"(
flat in vec3 vColor;
flat in float vHaze;
flat in vec2 vDepth;
uniform vec3 uFogColor;
out vec4 fragColor;

void main() {
  vec2 q = gl_PointCoord * 2.0 - 1.0;
  q.y = -q.y;
  float d2 = dot(q, q);
  if (d2 > 1.0) discard;
  vec3 normal = vec3(q, sqrt(1.0 - d2));
  vec3 color = Shade(vColor, normal);
  fragColor = vec4(mix(color, uFogColor, vHaze), 1.0);
  gl_FragDepth = clamp(vDepth.x - vDepth.y * normal.z, 0.0, 1.0);
}
)";

const QVector3D kBackgroundTop(0.985f, 0.988f, 0.995f);
const QVector3D kBackgroundBottom(0.86f, 0.885f, 0.92f);

// The molecule turned so that the torus's axis leans towards the viewer: its hole shows.
QQuaternion DefaultRotation() {
  return QQuaternion::fromAxisAndAngle(1, 0, 0, -58) * QQuaternion::fromAxisAndAngle(0, 0, 1, -24);
}

// Where the user looks from: a turn of the molecule about its centre, a shift across the view and a zoom.
struct Camera {
  QQuaternion rotation = DefaultRotation();
  QVector2D pan;  // view units, at the molecule's centre
  float zoom = 1;
  bool orthographic = false;
};

// The frame one camera gives at one size: the matrices and the half-extents of the viewport.
struct Frame {
  QMatrix4x4 model_view;
  QMatrix4x4 projection;
  QVector2D extent;  // half the viewport: at distance 1 (perspective) or in view units (orthographic)
  float distance = 1;
  float near_plane = 0.1f, far_plane = 10;
  float centre_scale = 1;  // view units across half the height of the view, at the molecule's centre
};

float FitDistance(float radius) {
  return radius / std::sin(kFieldOfView * 0.5f * static_cast<float>(M_PI) / 180.0f);
}

// The frame of an image of `pixels`, its viewport covering `window` of it: the image's pixels from its top
// left corner, the whole image or one tile of it, either widened by the margin of Renderer::Draw. Every
// window of one image gets the matrices of the same view, so that tiles drawn one by one join seamlessly.
Frame MakeFrame(const ViewGeometry& model, const Camera& camera, QSize pixels, QRect window) {
  Frame f;
  const float radius = std::max(model.radius, model.bond_length) + model.bond_length;
  f.distance = FitDistance(radius);
  f.model_view.translate(camera.pan.x(), camera.pan.y(), -f.distance);
  f.model_view.rotate(camera.rotation);
  f.model_view.translate(-model.centre[0], -model.centre[1], -model.centre[2]);
  f.near_plane = std::max(f.distance - radius * 1.2f, f.distance * 0.02f);
  f.far_plane = f.distance + radius * 1.2f;
  const float aspect = pixels.height() > 0 ? static_cast<float>(pixels.width()) / pixels.height() : 1.0f;
  // The molecule's sphere fits the shorter side.
  const float half = std::tan(kFieldOfView * 0.5f * static_cast<float>(M_PI) / 180.0f) / camera.zoom;
  float ey = camera.orthographic ? half * f.distance : half;
  if (aspect < 1) ey /= aspect;
  const float ex = ey * aspect;
  f.centre_scale = camera.orthographic ? ey : ey * f.distance;
  // The window's edges across the image's extents: -ex .. ex from left to right, ey .. -ey from top down.
  const float w = static_cast<float>(std::max(1, pixels.width()));
  const float h = static_cast<float>(std::max(1, pixels.height()));
  const float left = ex * (2.0f * static_cast<float>(window.left()) / w - 1.0f);
  const float right = ex * (2.0f * static_cast<float>(window.left() + window.width()) / w - 1.0f);
  const float top = ey * (1.0f - 2.0f * static_cast<float>(window.top()) / h);
  const float bottom = ey * (1.0f - 2.0f * static_cast<float>(window.top() + window.height()) / h);
  f.extent = QVector2D((right - left) * 0.5f, (top - bottom) * 0.5f);
  const float n = f.near_plane, fa = f.far_plane;
  if (camera.orthographic) {
    f.projection.ortho(left, right, bottom, top, n, fa);
  } else {
    f.projection.frustum(left * n, right * n, bottom * n, top * n, n, fa);
  }
  return f;
}

// The frame of the whole image.
Frame MakeFrame(const ViewGeometry& model, const Camera& camera, QSize pixels) {
  return MakeFrame(model, camera, pixels, QRect(QPoint(0, 0), pixels));
}

// The GL objects of one context and the model uploaded into them.
class Renderer {
 public:
  // False, with the reason, when the context cannot draw the view.
  bool Init(QOpenGLContext* context, QString* why) {
    context_ = context;
    if (!context->isValid()) {
      *why = "the OpenGL context is not valid";
      return false;
    }
    const QSurfaceFormat format = context->format();
    if (context->isOpenGLES() || format.version() < qMakePair(3, 3)) {
      *why = QString("the view needs OpenGL 3.3; this display offers OpenGL%1 %2.%3")
                 .arg(context->isOpenGLES() ? " ES" : "")
                 .arg(format.majorVersion())
                 .arg(format.minorVersion());
      return false;
    }
    gl_ = context->extraFunctions();
    if (!Link(molecule_, kVertexShader, FragmentShader(kFragmentBody), why) ||
        !Link(dense_, kDenseVertex, FragmentShader(kDenseFragmentBody), why) ||
        !Link(background_, kBackgroundVertex, kBackgroundFragment, why))
      return false;
    vao_.create();
    instanced_vao_.create();
    dense_vao_.create();
    empty_vao_.create();
    buffer_.create();
    dense_buffer_.create();
    float sizes[2] = {1, 1};
    gl_->glGetFloatv(GL_POINT_SIZE_RANGE, sizes);
    max_point_ = sizes[1];
    return true;
  }

  // Packs the model into primitives and hands them to the GL; nullptr clears it. The milliseconds it took.
  double Upload(const ViewGeometry* model) {
    QElapsedTimer timer;
    timer.start();
    model_ = model;
    primitives_ = 0;
    max_half_bond_ = 0;
    if (model != nullptr) Pack(*model);
    buffer_.bind();
    buffer_.allocate(packed_.data(), static_cast<int>(packed_.size() * sizeof(float)));
    buffer_.release();
    // The same primitives twice: one vertex each for the points, one instance each for the triangles.
    const GLsizei stride = kVec4PerPrimitive * 4 * sizeof(float);
    for (QOpenGLVertexArrayObject* vao : {&vao_, &instanced_vao_}) {
      vao->bind();
      buffer_.bind();
      for (GLuint k = 0; k < kVec4PerPrimitive; ++k) {
        gl_->glEnableVertexAttribArray(k);
        gl_->glVertexAttribPointer(
            k, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(k * 4 * sizeof(float))));
        gl_->glVertexAttribDivisor(k, vao == &instanced_vao_ ? 1 : 0);
      }
      buffer_.release();
      vao->release();
    }
    packed_.clear();
    packed_.shrink_to_fit();

    // The atoms alone for the dense mode: the centre, and the color in four bytes.
    struct DenseAtom {
      float x, y, z;
      std::uint8_t rgba[4];
    };
    static_assert(sizeof(DenseAtom) == 16);
    std::vector<DenseAtom> dense;
    if (model != nullptr) {
      dense.reserve(model->atoms.size());
      auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      };
      for (const AtomInstance& a : model->atoms)
        dense.push_back({a.x, a.y, a.z, {byte(a.r), byte(a.g), byte(a.b), 255}});
    }
    atoms_ = static_cast<GLsizei>(dense.size());
    dense_vao_.bind();
    dense_buffer_.bind();
    dense_buffer_.allocate(dense.data(), static_cast<int>(dense.size() * sizeof(DenseAtom)));
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DenseAtom), nullptr);
    gl_->glEnableVertexAttribArray(1);
    gl_->glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DenseAtom),
                               reinterpret_cast<const void*>(offsetof(DenseAtom, rgba)));
    dense_buffer_.release();
    dense_vao_.release();
    gl_->glFinish();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }

  // The mean bond's length on the screen, in pixels, at the molecule's centre.
  float BondPixels(const Camera& camera, QSize pixels) const {
    if (model_ == nullptr || pixels.isEmpty()) return 0;
    const Frame f = MakeFrame(*model_, camera, pixels);
    return model_->bond_length * 0.5f * static_cast<float>(pixels.height()) / f.centre_scale;
  }

  // Draws `tile` of the image of `pixels` (a rectangle of the image's pixels from its top left corner: the
  // whole image, or one tile of it) into the bound framebuffer, which is of the tile's size, with its bonds
  // or as atoms only; the milliseconds until the GL had finished.
  double Draw(const Camera& camera, QSize pixels, QRect tile, bool detailed) {
    QElapsedTimer timer;
    timer.start();
    gl_->glViewport(0, 0, tile.width(), tile.height());
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDepthMask(GL_FALSE);
    background_.bind();
    background_.setUniformValue("uTop", kBackgroundTop);
    background_.setUniformValue("uBottom", kBackgroundBottom);
    const float height = static_cast<float>(std::max(1, pixels.height()));
    background_.setUniformValue("uSpan",
                                QVector2D(1.0f - static_cast<float>(tile.top() + tile.height()) / height,
                                          1.0f - static_cast<float>(tile.top()) / height));
    empty_vao_.bind();
    gl_->glDrawArrays(GL_TRIANGLES, 0, 3);
    empty_vao_.release();
    background_.release();

    if (model_ != nullptr && atoms_ > 0 && !detailed && !pixels.isEmpty()) {
      DrawDense(camera, pixels, tile);
    } else if (model_ != nullptr && primitives_ > 0 && !pixels.isEmpty()) {
      gl_->glDepthMask(GL_TRUE);
      gl_->glClearDepthf(1.0f);
      gl_->glClear(GL_DEPTH_BUFFER_BIT);
      gl_->glEnable(GL_DEPTH_TEST);
      gl_->glDepthFunc(GL_LESS);
      // Points whose centre leaves the viewport are dropped whole: the viewport reaches half the largest
      // point beyond the pixels on every side, so that atoms at the border, of the image or of a tile, are
      // cut rather than lost. Triangles are cut at the border by the GL itself.
      const bool triangles = NeedsTriangles(camera, pixels);
      const int margin = triangles ? 0 : PointMargin();
      const QRect viewport = tile.adjusted(-margin, -margin, margin, margin);
      const Frame f = MakeFrame(*model_, camera, pixels, viewport);
      gl_->glViewport(-margin, -margin, viewport.width(), viewport.height());
      molecule_.bind();
      molecule_.setUniformValue("uModelView", f.model_view);
      molecule_.setUniformValue("uProjection", f.projection);
      molecule_.setUniformValue("uViewportPx", QVector2D(viewport.width(), viewport.height()));
      molecule_.setUniformValue("uViewportOrigin", QVector2D(-margin, -margin));
      molecule_.setUniformValue("uTriangles", static_cast<GLint>(triangles));
      molecule_.setUniformValue("uBondRadius", kBondRadius * model_->bond_length);
      const float reach = std::max(model_->radius, model_->bond_length);
      molecule_.setUniformValue("uFog", QVector2D(f.distance - reach * 0.3f, f.distance + reach));
      molecule_.setUniformValue("uFogColor", (kBackgroundTop + kBackgroundBottom) * 0.5f);
      if (triangles) {
        // One instance per primitive, its three corners reading the same primitive.
        instanced_vao_.bind();
        gl_->glDrawArraysInstanced(GL_TRIANGLES, 0, 3, primitives_);
        instanced_vao_.release();
      } else {
        gl_->glEnable(GL_PROGRAM_POINT_SIZE);
        vao_.bind();
        gl_->glDrawArrays(GL_POINTS, 0, primitives_);
        vao_.release();
      }
      molecule_.release();
      gl_->glDisable(GL_DEPTH_TEST);
    }
    gl_->glFinish();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }

  // How far the viewport of the detailed atoms reaches beyond the pixels drawn: half the largest point.
  int PointMargin() const { return static_cast<int>(std::ceil(max_point_ * 0.5f)); }

  // The largest tile the GL draws at once: its framebuffer within the largest renderbuffer and texture,
  // its viewport, the margin on every side included, within the largest viewport; and no larger than
  // kLargestTile, so that a large image never needs a framebuffer of its whole size.
  int TileSide() const {
    GLint renderbuffer = 0, texture = 0;
    GLint viewport[2] = {0, 0};
    gl_->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    gl_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    gl_->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const int margin = std::max(PointMargin(), kDenseMargin);
    const int side = std::min({static_cast<int>(renderbuffer), static_cast<int>(texture),
                               static_cast<int>(viewport[0]) - 2 * margin,
                               static_cast<int>(viewport[1]) - 2 * margin, kLargestTile});
    return std::max(side, kSmallestTile);
  }

  // The image of `pixels`, drawn in one piece where the GL can draw it so and in tiles where it cannot (nor
  // more than `largest_tile` on a side, when that is above 0); `ms` gets the milliseconds the drawing took.
  // A null image when the GL cannot give a framebuffer even for small tiles, or there is no memory for the
  // image.
  QImage Image(const Camera& camera, QSize pixels, bool detailed, int largest_tile, double* ms) {
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull()) return {};
    int side = TileSide();
    if (largest_tile > 0) side = std::min(side, largest_tile);
    for (;;) {
      *ms = 0;
      bool drawn = true;
      for (int y = 0; y < pixels.height() && drawn; y += side) {
        for (int x = 0; x < pixels.width() && drawn; x += side) {
          const QRect tile(x, y, std::min(side, pixels.width() - x), std::min(side, pixels.height() - y));
          QOpenGLFramebufferObject target(tile.size(), QOpenGLFramebufferObject::Depth);
          drawn = target.isValid() && target.bind();
          if (!drawn) break;
          *ms += Draw(camera, pixels, tile, detailed);
          const QImage piece = target.toImage().convertToFormat(QImage::Format_RGB32);
          target.release();
          drawn = piece.size() == tile.size();
          if (!drawn) break;
          for (int row = 0; row < tile.height(); ++row)
            std::memcpy(image.scanLine(y + row) + static_cast<std::size_t>(x) * 4, piece.constScanLine(row),
                        static_cast<std::size_t>(tile.width()) * 4);
        }
      }
      if (drawn) return image;
      // The GL cannot make a framebuffer of that size (its memory, say): smaller tiles.
      if (side <= kSmallestTile) return {};
      side = std::max(kSmallestTile, side / 2);
    }
  }

  // A framebuffer of `pixels` with a depth buffer, kept from frame to frame while the size stays.
  QOpenGLFramebufferObject* Reduced(QSize pixels) {
    if (reduced_ == nullptr || reduced_->size() != pixels)
      reduced_ = std::make_unique<QOpenGLFramebufferObject>(pixels, QOpenGLFramebufferObject::Depth);
    return reduced_->isValid() ? reduced_.get() : nullptr;
  }

  const ViewGeometry* Model() const { return model_; }
  QOpenGLContext* Context() const { return context_; }

 private:
  static bool Link(QOpenGLShaderProgram& program, const char* vertex, const std::string& fragment,
                   QString* why) {
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) ||
        !program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment.c_str()) || !program.link()) {
      *why = "the view's shaders do not build: " + program.log().section('\n', 0, 0).trimmed();
      return false;
    }
    return true;
  }

  void DrawDense(const Camera& camera, QSize pixels, QRect tile) {
    gl_->glDepthMask(GL_TRUE);
    gl_->glClearDepthf(1.0f);
    gl_->glClear(GL_DEPTH_BUFFER_BIT);
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_LESS);
    // The points are small: a margin of a few pixels keeps the atoms at the border.
    const int margin = kDenseMargin;
    const QRect viewport = tile.adjusted(-margin, -margin, margin, margin);
    const Frame f = MakeFrame(*model_, camera, pixels, viewport);
    gl_->glViewport(-margin, -margin, viewport.width(), viewport.height());
    dense_.bind();
    dense_.setUniformValue("uModelView", f.model_view);
    dense_.setUniformValue("uProjection", f.projection);
    dense_.setUniformValue("uRadius", kAtomRadius * model_->bond_length);
    // Pixels per view unit: at distance 1 in perspective, everywhere in orthographic.
    dense_.setUniformValue("uPxPerUnit", 0.5f * static_cast<float>(viewport.height()) / f.extent.y());
    dense_.setUniformValue("uPerspective", static_cast<GLint>(!camera.orthographic));
    const float reach = std::max(model_->radius, model_->bond_length);
    dense_.setUniformValue("uFog", QVector2D(f.distance - reach * 0.3f, f.distance + reach));
    dense_.setUniformValue("uFogColor", (kBackgroundTop + kBackgroundBottom) * 0.5f);
    gl_->glEnable(GL_PROGRAM_POINT_SIZE);
    dense_vao_.bind();
    gl_->glDrawArrays(GL_POINTS, 0, atoms_);
    dense_vao_.release();
    dense_.release();
    gl_->glDisable(GL_DEPTH_TEST);
  }

  // Whether the largest primitive, at its nearest, can be larger than the points the driver draws.
  bool NeedsTriangles(const Camera& camera, QSize pixels) const {
    const Frame f = MakeFrame(*model_, camera, pixels);
    const float bound = std::max(kAtomRadius, max_half_bond_ + kBondRadius) * model_->bond_length;
    const float nearest = std::max(f.distance - model_->radius - bound, 0.05f * f.distance);
    const float per_unit = camera.orthographic ? 1.0f / f.extent.y() : 1.15f / (f.extent.y() * nearest);
    const float diameter = 2.0f * (bound * per_unit * 0.5f * static_cast<float>(pixels.height()) + 1.0f);
    return diameter > max_point_;
  }

  void Pack(const ViewGeometry& model) {
    const std::size_t atoms = model.atoms.size();
    // Each atom's bonds, as the ends of its half-bonds: the bond's index and whether the atom is its
    // first end.
    std::vector<std::uint32_t> offsets(atoms + 1, 0);
    for (const BondInstance& b : model.bonds) {
      if (b.atom_a >= atoms || b.atom_b >= atoms) continue;
      ++offsets[b.atom_a + 1];
      ++offsets[b.atom_b + 1];
    }
    std::size_t overflow = 0;
    for (std::size_t v = 0; v < atoms; ++v) {
      const std::uint32_t degree = offsets[v + 1];
      if (degree > kSegments) overflow += (degree - 1) / kSegments;
      offsets[v + 1] += offsets[v];
    }
    std::vector<std::uint32_t> ends(offsets.back());
    std::vector<std::uint32_t> next(offsets.begin(), offsets.end() - 1);
    for (std::uint32_t k = 0; k < model.bonds.size(); ++k) {
      const BondInstance& b = model.bonds[k];
      if (b.atom_a >= atoms || b.atom_b >= atoms) continue;
      ends[next[b.atom_a]++] = k << 1;
      ends[next[b.atom_b]++] = (k << 1) | 1u;
    }
    const float bond_length = model.bond_length;
    packed_.assign((atoms + overflow) * kVec4PerPrimitive * 4, 0.0f);
    float* out = packed_.data();
    float longest = 0;
    for (std::size_t v = 0; v < atoms; ++v) {
      const AtomInstance& a = model.atoms[v];
      std::uint32_t k = offsets[v];
      bool first = true;
      do {
        out[0] = a.x;
        out[1] = a.y;
        out[2] = a.z;
        out[3] = first ? kAtomRadius * bond_length : 0.0f;
        out[4] = a.r;
        out[5] = a.g;
        out[6] = a.b;
        float* seg = out + 8;
        int used = 0;
        for (; used < kSegments && k < offsets[v + 1]; ++used, ++k, seg += 4) {
          const BondInstance& b = model.bonds[ends[k] >> 1];
          const float sign = (ends[k] & 1u) ? -0.5f : 0.5f;
          seg[0] = (b.bx - b.ax) * sign;
          seg[1] = (b.by - b.ay) * sign;
          seg[2] = (b.bz - b.az) * sign;
          seg[3] = 1.0f + static_cast<float>(b.flags & 7u);
          longest = std::max(longest, seg[0] * seg[0] + seg[1] * seg[1] + seg[2] * seg[2]);
        }
        out[7] = static_cast<float>(used);
        out += kVec4PerPrimitive * 4;
        ++primitives_;
        first = false;
      } while (k < offsets[v + 1]);
    }
    max_half_bond_ = bond_length > 0 ? std::sqrt(longest) / bond_length : 0;
  }

  QOpenGLContext* context_ = nullptr;
  QOpenGLExtraFunctions* gl_ = nullptr;
  QOpenGLShaderProgram molecule_;
  QOpenGLShaderProgram dense_;
  QOpenGLShaderProgram background_;
  QOpenGLVertexArrayObject vao_;
  QOpenGLVertexArrayObject instanced_vao_;
  QOpenGLVertexArrayObject dense_vao_;
  QOpenGLBuffer dense_buffer_{QOpenGLBuffer::VertexBuffer};
  GLsizei atoms_ = 0;
  std::unique_ptr<QOpenGLFramebufferObject> reduced_;
  QOpenGLVertexArrayObject empty_vao_;
  QOpenGLBuffer buffer_{QOpenGLBuffer::VertexBuffer};
  std::vector<float> packed_;
  const ViewGeometry* model_ = nullptr;
  GLsizei primitives_ = 0;
  float max_half_bond_ = 0;  // the longest half-bond, in mean bond lengths
  float max_point_ = 1;
};

QSurfaceFormat ViewFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  return format;
}

// Below this mean bond length on the screen, in pixels, the bonds are two pixels wide at most and hidden
// among the atoms, and the view draws atoms only (the largest torus then turns and stands in well under a
// frame's time on a software renderer); above the second it draws the bonds again. Between, it keeps what the
// last frame drew, so that a zoom across the border does not flicker. An image rendered on its own takes the
// middle.
constexpr float kAtomsOnlyBelow = 14.0f;
constexpr float kBondsAbove = 16.0f;

bool DrawsBonds(float bond_pixels, bool last) {
  if (bond_pixels < kAtomsOnlyBelow) return false;
  if (bond_pixels > kBondsAbove) return true;
  return last;
}

bool DrawsBonds(float bond_pixels) {
  return DrawsBonds(bond_pixels, bond_pixels >= 0.5f * (kAtomsOnlyBelow + kBondsAbove));
}

// While the user turns, pans or zooms, the widget draws at a fraction of its pixels (a half, a third, a
// quarter of each side) and stretches the image over itself; a short while after the last move (or at once
// when the button is let go) it draws in full. The fraction follows the frames: it shrinks when a frame
// takes longer than a smooth turn allows and grows again when frames are quick; a molecule near enough for
// its bonds that is still slow at half the sides is drawn as atoms only until the move ends. Small
// molecules draw in full all along.
constexpr int kMostReduced = 4;
constexpr double kSlowFrameMs = 24;
constexpr double kQuickFrameMs = 8;
constexpr int kIdleMilliseconds = 250;

}  // namespace

struct MoleculeView::Private {
  std::shared_ptr<const ViewGeometry> model;
  Camera camera;
  // The widget's own context, once it is made; and a context of the view's own for Render() while the
  // widget has none (it was never shown).
  std::unique_ptr<Renderer> widget;
  std::unique_ptr<QOpenGLContext> offscreen_context;
  std::unique_ptr<QOffscreenSurface> offscreen_surface;
  std::unique_ptr<Renderer> offscreen;
  bool widget_failed = false;
  bool offscreen_failed = false;
  bool announced = false;  // GlUnavailable was emitted
  // The model each renderer holds: uploaded anew when it is not the one shown.
  const ViewGeometry* uploaded_widget = nullptr;
  const ViewGeometry* uploaded_offscreen = nullptr;
  bool fitted = true;  // the camera is the fitted one: it fits again when the size changes
  double frame_ms = 0;
  double upload_ms = 0;
  QPoint last_mouse;
  Qt::MouseButton dragging = Qt::NoButton;
  // The user is moving the view: the widget draws its reduced frames. The timer ends that after a pause.
  bool interacting = false;
  QTimer idle;
  int divisor = 0;  // of the widget's sides while the user moves the view; 0: not known yet
  bool atoms_while_moving = false;
  bool widget_bonds = true;  // the widget's last frame drew the bonds
  bool frame_bonds = true;   // the last frame, of the widget or of Render
  QSize frame_pixels;
  int tile_limit = 0;  // SetTileLimit
};

MoleculeView::MoleculeView(QWidget* parent) : QOpenGLWidget(parent), d_(std::make_unique<Private>()) {
  setFormat(ViewFormat());
  setMinimumSize(64, 64);
  setFocusPolicy(Qt::StrongFocus);
  d_->idle.setSingleShot(true);
  d_->idle.setInterval(kIdleMilliseconds);
  connect(&d_->idle, &QTimer::timeout, this, [this] {
    d_->interacting = false;
    update();
  });
}

MoleculeView::~MoleculeView() {
  // The widget's context outlives this body: it must not call back into it.
  if (context() != nullptr) disconnect(context(), nullptr, this, nullptr);
  // The GL objects go while their contexts are current.
  if (d_->widget != nullptr && context() != nullptr) {
    makeCurrent();
    d_->widget.reset();
    doneCurrent();
  }
  if (d_->offscreen != nullptr && d_->offscreen_context->makeCurrent(d_->offscreen_surface.get())) {
    d_->offscreen.reset();
    d_->offscreen_context->doneCurrent();
  }
  d_->offscreen.reset();
  d_->widget.reset();
}

void MoleculeView::SetModel(std::shared_ptr<const ViewGeometry> model) {
  d_->model = std::move(model);
  d_->uploaded_widget = nullptr;
  d_->uploaded_offscreen = nullptr;
  Fit();
}

void MoleculeView::Fit() {
  FitTo(size());
  update();
}

void MoleculeView::FitTo(QSize pixels) {
  d_->fitted = true;
  d_->camera.rotation = DefaultRotation();
  d_->camera.pan = QVector2D();
  d_->camera.zoom = 1;
  const ViewGeometry* model = d_->model.get();
  if (model != nullptr && !model->atoms.empty()) {
    // The atoms' extent across the view, turned as it will be shown: centred, and filling the view.
    if (pixels.isEmpty()) pixels = QSize(640, 480);
    const Frame f = MakeFrame(*model, d_->camera, pixels);
    const float reach = kAtomRadius * model->bond_length;
    float lo_x = 1e30f, hi_x = -1e30f, lo_y = 1e30f, hi_y = -1e30f;
    const QMatrix4x4& m = f.model_view;
    for (const AtomInstance& a : model->atoms) {
      const QVector3D p = m.map(QVector3D(a.x, a.y, a.z));
      // Perspective: as seen on the plane through the molecule's centre.
      const float s = d_->camera.orthographic ? 1.0f : f.distance / std::max(-p.z(), 1e-6f);
      lo_x = std::min(lo_x, p.x() * s - reach);
      hi_x = std::max(hi_x, p.x() * s + reach);
      lo_y = std::min(lo_y, p.y() * s - reach);
      hi_y = std::max(hi_y, p.y() * s + reach);
    }
    const float aspect = static_cast<float>(pixels.width()) / pixels.height();
    const float half_y = f.centre_scale;
    const float half_x = half_y * aspect;
    const float need = std::max((hi_x - lo_x) * 0.5f / half_x, (hi_y - lo_y) * 0.5f / half_y) * kFitMargin;
    if (need > 0) d_->camera.zoom = 1.0f / need;
    d_->camera.pan = QVector2D(-(lo_x + hi_x) * 0.5f, -(lo_y + hi_y) * 0.5f);
  }
}

void MoleculeView::SetOrthographic(bool orthographic) {
  d_->camera.orthographic = orthographic;
  if (d_->fitted) FitTo(size());
  update();
}

bool MoleculeView::Orthographic() const { return d_->camera.orthographic; }

void MoleculeView::SetTileLimit(int side) { d_->tile_limit = std::max(0, side); }

bool MoleculeView::GlAvailable() const { return d_->widget != nullptr || d_->offscreen != nullptr; }

double MoleculeView::LastFrameMilliseconds() const { return d_->frame_ms; }

double MoleculeView::LastUploadMilliseconds() const { return d_->upload_ms; }

bool MoleculeView::LastFrameDetailed() const { return d_->frame_bonds; }

QSize MoleculeView::LastFramePixels() const { return d_->frame_pixels; }

void MoleculeView::Interacting() {
  d_->interacting = true;
  d_->idle.start();
}

void MoleculeView::Unavailable(const QString& why) {
  if (d_->announced) return;
  d_->announced = true;
  emit GlUnavailable(why);
}

QImage MoleculeView::Render(QSize size) {
  if (size.isEmpty()) return {};
  Renderer* renderer = nullptr;
  const ViewGeometry** uploaded = nullptr;
  QOpenGLContext* current = nullptr;
  if (d_->widget != nullptr && context() != nullptr) {
    makeCurrent();
    renderer = d_->widget.get();
    uploaded = &d_->uploaded_widget;
    current = context();
  } else {
    if (d_->offscreen == nullptr && !d_->offscreen_failed) {
      d_->offscreen_context = std::make_unique<QOpenGLContext>();
      d_->offscreen_context->setFormat(ViewFormat());
      QString why;
      if (!d_->offscreen_context->create()) {
        why = "no OpenGL context can be made on this display";
      } else {
        d_->offscreen_surface = std::make_unique<QOffscreenSurface>();
        d_->offscreen_surface->setFormat(d_->offscreen_context->format());
        d_->offscreen_surface->create();
        if (!d_->offscreen_context->makeCurrent(d_->offscreen_surface.get())) {
          why = "the OpenGL context cannot be made current";
        } else {
          auto r = std::make_unique<Renderer>();
          if (r->Init(d_->offscreen_context.get(), &why)) d_->offscreen = std::move(r);
        }
      }
      if (d_->offscreen == nullptr) {
        d_->offscreen_failed = true;
        Unavailable(why);
      }
    }
    if (d_->offscreen == nullptr) return {};
    if (!d_->offscreen_context->makeCurrent(d_->offscreen_surface.get())) return {};
    renderer = d_->offscreen.get();
    uploaded = &d_->uploaded_offscreen;
    current = d_->offscreen_context.get();
  }

  // A fitted view fits the image; the camera the user set is kept as it is.
  const Camera shown = d_->camera;
  if (d_->fitted) FitTo(size);
  if (*uploaded != d_->model.get() || renderer->Model() != d_->model.get()) {
    d_->upload_ms = renderer->Upload(d_->model.get());
    *uploaded = d_->model.get();
  }
  d_->frame_bonds = DrawsBonds(renderer->BondPixels(d_->camera, size));
  d_->frame_pixels = size;
  const QImage image = renderer->Image(d_->camera, size, d_->frame_bonds, d_->tile_limit, &d_->frame_ms);
  d_->camera = shown;
  if (current == context())
    doneCurrent();
  else
    current->doneCurrent();
  return image;
}

void MoleculeView::initializeGL() {
  QString why;
  auto r = std::make_unique<Renderer>();
  if (context() == nullptr) {
    why = "no OpenGL context can be made for the window";
  } else if (r->Init(context(), &why)) {
    d_->widget = std::move(r);
    d_->uploaded_widget = nullptr;
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
      makeCurrent();
      d_->widget.reset();
      doneCurrent();
    });
    return;
  }
  d_->widget_failed = true;
  Unavailable(why);
}

void MoleculeView::resizeGL(int width, int height) {
  if (d_->fitted) FitTo(QSize(width, height));
}

void MoleculeView::paintGL() {
  if (d_->widget == nullptr) return;
  if (d_->uploaded_widget != d_->model.get() || d_->widget->Model() != d_->model.get()) {
    d_->upload_ms = d_->widget->Upload(d_->model.get());
    d_->uploaded_widget = d_->model.get();
  }
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
  Renderer& r = *d_->widget;
  QOpenGLFramebufferObject* reduced = nullptr;
  QSize drawn = pixels;
  if (!d_->interacting) {
    d_->divisor = 0;
    d_->atoms_while_moving = false;
  } else if (d_->divisor == 0) {
    // The first frame of a move: as fine as the last full frame suggests.
    d_->divisor = d_->frame_ms < kQuickFrameMs ? 1 : 2;
  }
  const int divisor = d_->interacting ? d_->divisor : 1;
  if (divisor > 1 && pixels.width() >= 2 * divisor && pixels.height() >= 2 * divisor) {
    drawn = QSize(pixels.width() / divisor, pixels.height() / divisor);
    reduced = r.Reduced(drawn);
    if (reduced == nullptr || !reduced->bind()) {
      reduced = nullptr;
      drawn = pixels;
    }
  }
  d_->widget_bonds = DrawsBonds(r.BondPixels(d_->camera, drawn), d_->widget_bonds);
  d_->frame_bonds = d_->widget_bonds && !(d_->interacting && d_->atoms_while_moving);
  d_->frame_pixels = drawn;
  QElapsedTimer timer;
  timer.start();
  r.Draw(d_->camera, drawn, QRect(QPoint(0, 0), drawn), d_->frame_bonds);
  if (reduced != nullptr) {
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, reduced->handle());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
    gl->glBlitFramebuffer(0, 0, drawn.width(), drawn.height(), 0, 0, pixels.width(), pixels.height(),
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    gl->glFinish();
  }
  d_->frame_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  if (d_->interacting) {
    if (d_->frame_ms > kSlowFrameMs) {
      if (d_->divisor < 2)
        ++d_->divisor;
      else if (d_->frame_bonds)
        d_->atoms_while_moving = true;
      else if (d_->divisor < kMostReduced)
        ++d_->divisor;
    } else if (d_->frame_ms < kQuickFrameMs && d_->divisor > 1) {
      --d_->divisor;
    }
  }
}

void MoleculeView::showEvent(QShowEvent* event) {
  QOpenGLWidget::showEvent(event);
  // A widget whose context cannot be made never calls initializeGL: find out once it has had its chance.
  QTimer::singleShot(0, this, [this] {
    if (d_->widget == nullptr && !d_->widget_failed && (context() == nullptr || !context()->isValid())) {
      d_->widget_failed = true;
      Unavailable("no OpenGL context can be made for the window");
    }
  });
}

namespace {

// The point of the trackball's sphere under a position of the widget: on the sphere near the middle, on a
// hyperbolic sheet further out, so that turns stay smooth at the border.
QVector3D TrackballPoint(QPointF p, QSize size) {
  const float s = static_cast<float>(std::max(1, std::min(size.width(), size.height())));
  const float x = static_cast<float>(2 * p.x() - size.width()) / s;
  const float y = static_cast<float>(size.height() - 2 * p.y()) / s;
  const float r2 = x * x + y * y;
  const float z = r2 <= 0.5f ? std::sqrt(1.0f - r2) : 0.5f / std::sqrt(r2);
  return QVector3D(x, y, z).normalized();
}

}  // namespace

void MoleculeView::mousePressEvent(QMouseEvent* event) {
  d_->last_mouse = event->position().toPoint();
  d_->dragging = event->button();
  event->accept();
}

void MoleculeView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint now = event->position().toPoint();
  const QPoint from = d_->last_mouse;
  d_->last_mouse = now;
  if (d_->model == nullptr || now == from) return;
  if (event->buttons() & Qt::LeftButton) {
    const QVector3D a = TrackballPoint(from, size());
    const QVector3D b = TrackballPoint(now, size());
    d_->camera.rotation = (QQuaternion::rotationTo(a, b) * d_->camera.rotation).normalized();
    d_->fitted = false;
    Interacting();
  } else if (event->buttons() & (Qt::RightButton | Qt::MiddleButton)) {
    const Frame f = MakeFrame(*d_->model, d_->camera, size());
    const float per_pixel = 2.0f * f.centre_scale / static_cast<float>(std::max(1, height()));
    d_->camera.pan +=
        QVector2D(static_cast<float>(now.x() - from.x()), static_cast<float>(from.y() - now.y())) * per_pixel;
    d_->fitted = false;
    Interacting();
  } else {
    return;
  }
  update();
  event->accept();
}

void MoleculeView::mouseReleaseEvent(QMouseEvent* event) {
  d_->dragging = Qt::NoButton;
  // The view as it stands, in full, once the user lets go.
  d_->idle.stop();
  if (d_->interacting) {
    d_->interacting = false;
    update();
  }
  event->accept();
}

void MoleculeView::mouseDoubleClickEvent(QMouseEvent* event) {
  Fit();
  event->accept();
}

void MoleculeView::wheelEvent(QWheelEvent* event) {
  const float steps = static_cast<float>(event->angleDelta().y()) / 120.0f;
  if (d_->model == nullptr || steps == 0) return;
  // Zooms about the point under the pointer: it stays where it is.
  const Frame before = MakeFrame(*d_->model, d_->camera, size());
  const float factor = std::pow(1.15f, steps);
  d_->camera.zoom = std::clamp(d_->camera.zoom * factor, 0.05f, 400.0f);
  const Frame after = MakeFrame(*d_->model, d_->camera, size());
  const QPointF p = event->position();
  const float w = static_cast<float>(std::max(1, width())), h = static_cast<float>(std::max(1, height()));
  const QVector2D ndc(2.0f * static_cast<float>(p.x()) / w - 1.0f,
                      1.0f - 2.0f * static_cast<float>(p.y()) / h);
  const QVector2D half_before(before.centre_scale * w / h, before.centre_scale);
  const QVector2D half_after(after.centre_scale * w / h, after.centre_scale);
  d_->camera.pan += ndc * (half_after - half_before);
  d_->fitted = false;
  Interacting();
  update();
  event->accept();
}

}  // namespace quarnel
