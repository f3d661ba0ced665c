#include "service/recolour_device.hpp"

namespace quill::render {
namespace {

// Below this every RGB component counts as black.
constexpr float kBlackLimit = 0.1f;

struct RecolourDevice {
  fz_device super;
  fz_device* target;
  float text[3];
  float background[3];
  int only_black;
  int line_art;
};

RecolourDevice* self(fz_device* dev) { return reinterpret_cast<RecolourDevice*>(dev); }

// The colour as RGB; false when it cannot be read (no colour space).
bool to_rgb(fz_context* ctx, fz_colorspace* cs, const float* color, fz_color_params params, float rgb[3]) {
  if (cs == nullptr || color == nullptr) return false;
  fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params);
  return true;
}

bool is_black(const float rgb[3]) { return rgb[0] <= kBlackLimit && rgb[1] <= kBlackLimit && rgb[2] <= kBlackLimit; }

// Text: the text colour, for all text or only black text.
bool text_colour(fz_context* ctx, RecolourDevice* d, fz_colorspace* cs, const float* color, fz_color_params params,
                 float out[3]) {
  if (d->only_black) {
    float rgb[3];
    if (!to_rgb(ctx, cs, color, params, rgb) || !is_black(rgb)) return false;
  }
  out[0] = d->text[0];
  out[1] = d->text[1];
  out[2] = d->text[2];
  return true;
}

// Line art: black goes to the text colour and white to the background, by
// luminance; with only-black, only black changes.
bool line_colour(fz_context* ctx, RecolourDevice* d, fz_colorspace* cs, const float* color, fz_color_params params,
                 float out[3]) {
  if (!d->line_art) return false;
  float rgb[3];
  if (!to_rgb(ctx, cs, color, params, rgb)) return false;
  if (d->only_black) {
    if (!is_black(rgb)) return false;
    out[0] = d->text[0];
    out[1] = d->text[1];
    out[2] = d->text[2];
    return true;
  }
  float l = 0.30f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2];
  l = l < 0 ? 0 : l > 1 ? 1 : l;
  for (int k = 0; k < 3; ++k) out[k] = d->text[k] * (1 - l) + d->background[k] * l;
  return true;
}

void fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm, fz_colorspace* cs,
               const float* color, float alpha, fz_color_params params) {
  RecolourDevice* d = self(dev);
  float rgb[3];
  if (line_colour(ctx, d, cs, color, params, rgb)) {
    fz_fill_path(ctx, d->target, path, even_odd, ctm, fz_device_rgb(ctx), rgb, alpha, params);
  } else {
    fz_fill_path(ctx, d->target, path, even_odd, ctm, cs, color, alpha, params);
  }
}

void stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                 fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  RecolourDevice* d = self(dev);
  float rgb[3];
  if (line_colour(ctx, d, cs, color, params, rgb)) {
    fz_stroke_path(ctx, d->target, path, stroke, ctm, fz_device_rgb(ctx), rgb, alpha, params);
  } else {
    fz_stroke_path(ctx, d->target, path, stroke, ctm, cs, color, alpha, params);
  }
}

void clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm, fz_rect scissor) {
  fz_clip_path(ctx, self(dev)->target, path, even_odd, ctm, scissor);
}

void clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                      fz_matrix ctm, fz_rect scissor) {
  fz_clip_stroke_path(ctx, self(dev)->target, path, stroke, ctm, scissor);
}

void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
               const float* color, float alpha, fz_color_params params) {
  RecolourDevice* d = self(dev);
  float rgb[3];
  if (text_colour(ctx, d, cs, color, params, rgb)) {
    fz_fill_text(ctx, d->target, text, ctm, fz_device_rgb(ctx), rgb, alpha, params);
  } else {
    fz_fill_text(ctx, d->target, text, ctm, cs, color, alpha, params);
  }
}

void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                 fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  RecolourDevice* d = self(dev);
  float rgb[3];
  if (text_colour(ctx, d, cs, color, params, rgb)) {
    fz_stroke_text(ctx, d->target, text, stroke, ctm, fz_device_rgb(ctx), rgb, alpha, params);
  } else {
    fz_stroke_text(ctx, d->target, text, stroke, ctm, cs, color, alpha, params);
  }
}

void clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
  fz_clip_text(ctx, self(dev)->target, text, ctm, scissor);
}

void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                      fz_matrix ctm, fz_rect scissor) {
  fz_clip_stroke_text(ctx, self(dev)->target, text, stroke, ctm, scissor);
}

void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  fz_ignore_text(ctx, self(dev)->target, text, ctm);
}

void fill_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
  fz_fill_shade(ctx, self(dev)->target, shade, ctm, alpha, params);
}

void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
  fz_fill_image(ctx, self(dev)->target, image, ctm, alpha, params);
}

void fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                     const float* color, float alpha, fz_color_params params) {
  RecolourDevice* d = self(dev);
  float rgb[3];
  if (line_colour(ctx, d, cs, color, params, rgb)) {
    fz_fill_image_mask(ctx, d->target, image, ctm, fz_device_rgb(ctx), rgb, alpha, params);
  } else {
    fz_fill_image_mask(ctx, d->target, image, ctm, cs, color, alpha, params);
  }
}

void clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
  fz_clip_image_mask(ctx, self(dev)->target, image, ctm, scissor);
}

void pop_clip(fz_context* ctx, fz_device* dev) { fz_pop_clip(ctx, self(dev)->target); }

void begin_mask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
                fz_color_params params) {
  fz_begin_mask(ctx, self(dev)->target, area, luminosity, cs, bc, params);
}

void end_mask(fz_context* ctx, fz_device* dev) { fz_end_mask(ctx, self(dev)->target); }

void begin_group(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                 int blendmode, float alpha) {
  fz_begin_group(ctx, self(dev)->target, area, cs, isolated, knockout, blendmode, alpha);
}

void end_group(fz_context* ctx, fz_device* dev) { fz_end_group(ctx, self(dev)->target); }

int begin_tile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
               int id) {
  return fz_begin_tile_id(ctx, self(dev)->target, area, view, xstep, ystep, ctm, id);
}

void end_tile(fz_context* ctx, fz_device* dev) { fz_end_tile(ctx, self(dev)->target); }

void render_flags(fz_context* ctx, fz_device* dev, int set, int clear) {
  fz_render_flags(ctx, self(dev)->target, set, clear);
}

void set_default_colorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* cs) {
  fz_set_default_colorspaces(ctx, self(dev)->target, cs);
}

void begin_layer(fz_context* ctx, fz_device* dev, const char* name) { fz_begin_layer(ctx, self(dev)->target, name); }

void end_layer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, self(dev)->target); }

void close_device(fz_context* ctx, fz_device* dev) { fz_close_device(ctx, self(dev)->target); }

}  // namespace

fz_device* new_recolour_device(fz_context* ctx, fz_device* target, const ReadingParams& params) {
  RecolourDevice* d = fz_new_derived_device(ctx, RecolourDevice);
  d->target = target;
  for (int k = 0; k < 3; ++k) {
    d->text[k] = params.text[k] / 255.0f;
    d->background[k] = params.background[k] / 255.0f;
  }
  d->only_black = params.only_black ? 1 : 0;
  d->line_art = params.line_art ? 1 : 0;
  d->super.hints = target->hints;
  d->super.flags = target->flags;
  d->super.close_device = close_device;
  d->super.fill_path = fill_path;
  d->super.stroke_path = stroke_path;
  d->super.clip_path = clip_path;
  d->super.clip_stroke_path = clip_stroke_path;
  d->super.fill_text = fill_text;
  d->super.stroke_text = stroke_text;
  d->super.clip_text = clip_text;
  d->super.clip_stroke_text = clip_stroke_text;
  d->super.ignore_text = ignore_text;
  d->super.fill_shade = fill_shade;
  d->super.fill_image = fill_image;
  d->super.fill_image_mask = fill_image_mask;
  d->super.clip_image_mask = clip_image_mask;
  d->super.pop_clip = pop_clip;
  d->super.begin_mask = begin_mask;
  d->super.end_mask = end_mask;
  d->super.begin_group = begin_group;
  d->super.end_group = end_group;
  d->super.begin_tile = begin_tile;
  d->super.end_tile = end_tile;
  d->super.render_flags = render_flags;
  d->super.set_default_colorspaces = set_default_colorspaces;
  d->super.begin_layer = begin_layer;
  d->super.end_layer = end_layer;
  return &d->super;
}

}  // namespace quill::render
