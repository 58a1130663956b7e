/*
 * Draws the whole picture into a cairo image in memory and then streams it as PNG into the output
 * file. write_plot works out the layout from the number of channels, finds one amplitude scale for
 * all lanes, and calls the drawing helpers from the top down: lanes, key, axes, spectrum. The
 * helpers share one cairo context, so colour, font size and line width carry over from one to the
 * next, and each sets what it needs. Drawing errors collect in the context and are checked once,
 * before anything is written.
 */
#include "plot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "host_error.h"
#include "text.h"

namespace {

constexpr int width = 1200;
constexpr int left_margin = 80;
constexpr int right_margin = 30;
constexpr int plot_width = width - left_margin - right_margin;
constexpr int lane_height = 200;
constexpr int lane_gap = 24;
constexpr int top = 70;
constexpr int spectrum_gap = 70;
constexpr int spectrum_height = 260;
// The decibels between the top and bottom edge of the spectrum; quieter levels are drawn on the
// bottom edge.
constexpr double spectrum_range_db = 120.0;
constexpr double lowest_frequency = 20.0;

struct Colour {
    double r, g, b;
};
const Colour channel_colours[] = {{0.13, 0.38, 0.72}, {0.80, 0.30, 0.10}, {0.20, 0.60, 0.25}, {0.55, 0.25, 0.65}};
const Colour envelope_colour{0.1, 0.1, 0.1};
constexpr double range_alpha = 0.35;
constexpr double rms_alpha = 0.8;
// The colours repeat after four channels: channel 4 looks like channel 0.
Colour channel_colour(int channel) { return channel_colours[static_cast<size_t>(channel) % 4]; }

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// A step of 1, 2 or 5 times a power of ten that cuts span into about count parts.
double nice_step(double span, int count)
{
    // The span must be positive for the logarithm. For 3 seconds in 10 parts, raw is 0.3 and power
    // 0.1; 0.1 and 0.2 are too small, so the step is 0.5.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw) return factor * power;
    // Factor 10 should already have matched; this covers rounding in the logarithm or the power.
    return 10.0 * power;
}

// The smallest of 1, 0.5, 0.25, 0.1, 0.05, ... that holds peak; the peak
// itself above full scale.
double waveform_scale(double peak)
{
    // Leaves 5 % of headroom, and the lower limit keeps the scale of a silent render above zero,
    // since draw_lane divides by it.
    const double needed = std::max(peak * 1.05, 1e-6);
    // A peak of 0.97 needs 1.0185 but still gets the scale 1, while a peak of 1.2 gets 1.26.
    if (needed >= 1.0) return peak > 1.0 ? needed : 1.0;
    double best = 1.0;
    // The candidates only get smaller, so the last one that fits is the smallest. A peak of 0.2
    // needs 0.21: 1, 0.5 and 0.25 fit, 0.1 does not, and the scale is 0.25.
    for (double decade = 1.0; decade > 1e-7; decade /= 10.0)
        for (double factor : {1.0, 0.5, 0.25})
            if (decade * factor >= needed) best = decade * factor;
    return best;
}

std::string channel_name(int channel, int channels)
{
    if (channels == 2) return channel == 0 ? "left" : "right";
    return "channel " + std::to_string(channel + 1);
}

void text_at(cairo_t* cr, double x, double y, const std::string& text, double align = 0.0)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // An align of 0 starts the text at x, 0.5 centres it there and 1 ends it there; y is the
    // baseline.
    cairo_move_to(cr, x - align * extents.x_advance, y);
    cairo_show_text(cr, text.c_str());
}

std::string number_text(double value)
{
    char text[32];
    // %g drops trailing zeros, so a half reads "0.5", and its output fits the buffer for any
    // double.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

constexpr double key_width = 290;

// What the band, the inner band and the line of a lane stand for, in the
// first lane's colour.
void draw_waveform_key(cairo_t* cr, const Colour& colour, double x, double y)
{
    cairo_set_font_size(cr, 11.0);
    const auto entry = [&](int row, const std::string& text) {
        // Each label changes the source colour, so the next swatch has to set its own again.
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, x + 34, y + 14 + 16 * row, text);
    };
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, range_alpha);
    cairo_rectangle(cr, x + 6, y + 5, 22, 10);
    cairo_fill(cr);
    entry(0, "samples: lowest to highest in each column");
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, rms_alpha);
    cairo_rectangle(cr, x + 6, y + 21, 22, 10);
    cairo_fill(cr);
    entry(1, "RMS of each column, either side of 0");
    cairo_set_source_rgb(cr, envelope_colour.r, envelope_colour.g, envelope_colour.b);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, x + 6, y + 42);
    cairo_line_to(cr, x + 28, y + 42);
    cairo_stroke(cr);
    entry(2, "envelope: the band's highest and lowest");
}

void draw_lane(cairo_t* cr, const WaveformColumns& waveform, int channel, double y0, double scale)
{
    const double mid = y0 + lane_height / 2.0;
    const double half = lane_height / 2.0;
    // Picture y grows downwards, hence the minus. In a lane at y0 = 70 with scale 0.5, the value
    // 0.25 lies at 170 - 0.5 * 100 = 120. The clamp keeps every value inside the lane.
    const auto y_of = [&](double v) { return mid - std::clamp(v / scale, -1.0, 1.0) * half; };
    const Colour colour = channel_colour(channel);

    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_rectangle(cr, left_margin, y0, plot_width, lane_height);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    for (double v : {-0.5, 0.5}) {
        cairo_move_to(cr, left_margin, y_of(v * scale));
        cairo_line_to(cr, left_margin + plot_width, y_of(v * scale));
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_move_to(cr, left_margin, mid);
    cairo_line_to(cr, left_margin + plot_width, mid);
    cairo_stroke(cr);

    const int columns = waveform.columns();
    // The half puts each point in the middle of its column: with 1090 columns, column 0 is at x =
    // 80.5.
    const auto x_of = [&](int column) { return left_margin + (column + 0.5) * plot_width / columns; };

    // The waveform: the band from each column's lowest to its highest sample,
    // then the RMS band around zero, each as one filled outline.
    const auto fill_band = [&](auto upper, auto lower, double alpha) {
        // The outline runs left to right along the upper edge and back along the lower one. As a
        // single shape it is filled once, so the translucent colour does not darken where columns
        // meet.
        bool started = false;
        for (int column = 0; column < columns; ++column) {
            const WaveColumn& cell = waveform.column(channel, column);
            // Columns without samples add no point, so the outline runs straight across them. This
            // also keeps rms_of from dividing by a count of zero.
            if (cell.count == 0) continue;
            if (started)
                cairo_line_to(cr, x_of(column), y_of(upper(cell)));
            else
                cairo_move_to(cr, x_of(column), y_of(upper(cell)));
            started = true;
        }
        for (int column = columns - 1; column >= 0; --column) {
            const WaveColumn& cell = waveform.column(channel, column);
            if (cell.count > 0) cairo_line_to(cr, x_of(column), y_of(lower(cell)));
        }
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
        cairo_fill(cr);
    };
    const auto rms_of = [](const WaveColumn& cell) { return std::sqrt(cell.sum_squares / static_cast<double>(cell.count)); };
    fill_band([](const WaveColumn& cell) { return static_cast<double>(cell.high); },
              [](const WaveColumn& cell) { return static_cast<double>(cell.low); }, range_alpha);
    // The RMS has no sign, so its negative serves as the lower edge and the band is symmetrical
    // about zero.
    fill_band(rms_of, [&](const WaveColumn& cell) { return -rms_of(cell); }, rms_alpha);

    // The envelope: each column's highest and lowest sample, the edges of
    // the band it outlines.
    cairo_set_source_rgb(cr, envelope_colour.r, envelope_colour.g, envelope_colour.b);
    cairo_set_line_width(cr, 1.2);
    // Two open lines, each stroked by itself, so no vertical edge joins them at the ends of the
    // lane.
    for (const bool upper : {true, false}) {
        bool started = false;
        for (int column = 0; column < columns; ++column) {
            const WaveColumn& cell = waveform.column(channel, column);
            if (cell.count == 0) continue;
            const double y = y_of(upper ? cell.high : cell.low);
            if (started)
                cairo_line_to(cr, x_of(column), y);
            else
                cairo_move_to(cr, x_of(column), y);
            started = true;
        }
        cairo_stroke(cr);
    }

    // The frame comes after the bands and the envelope so that they do not cover it.
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_rectangle(cr, left_margin, y0, plot_width, lane_height);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 12.0);
    text_at(cr, left_margin - 8, y0 + 12, "+" + number_text(scale), 1.0);
    text_at(cr, left_margin - 8, mid + 4, "0", 1.0);
    text_at(cr, left_margin - 8, y0 + lane_height, "-" + number_text(scale), 1.0);
    const std::string name = channel_name(channel, waveform.channels());
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_set_font_size(cr, 13.0);
    text_at(cr, left_margin + 8, y0 + 17, name);
}

// Beside the lanes, read from the bottom up.
void draw_amplitude_axis_name(cairo_t* cr, double y0, double y1)
{
    // The move and the rotation would shift all later drawing, so they are undone by the restore
    // below. The quarter turn is negative because positive angles turn clockwise on the picture.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_font_size(cr, 12.0);
    cairo_translate(cr, 18, (y0 + y1) / 2.0);
    cairo_rotate(cr, -M_PI / 2.0);
    text_at(cr, 0, 0, "amplitude (linear, full scale = 1)", 0.5);
    cairo_restore(cr);
}

void draw_time_axis(cairo_t* cr, double y, double seconds)
{
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_font_size(cr, 12.0);
    // Written as a negation so that NaN is turned away along with zero and negative lengths;
    // nice_step and the division by seconds need a positive one.
    if (!(seconds > 0.0)) return;
    const double step = nice_step(seconds, 10);
    cairo_set_line_width(cr, 1.0);
    // The small allowance keeps the last tick when the added-up steps land just above the end.
    // Three seconds give ticks from 0 to 3, 0.5 apart.
    for (double t = 0.0; t <= seconds + 1e-9; t += step) {
        const double x = left_margin + t / seconds * plot_width;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y + 5);
        cairo_stroke(cr);
        text_at(cr, x, y + 18, number_text(t), 0.5);
    }
    text_at(cr, left_margin + plot_width, y + 34, "time (s)", 1.0);
}

void draw_spectrum(cairo_t* cr, SpectrumAverage& spectrum, int channels, int sample_rate, double y0)
{
    const double nyquist = sample_rate / 2.0;
    const double log_low = std::log10(lowest_frequency), log_high = std::log10(nyquist);
    // The axis is logarithmic, so each decade is equally wide. At 48000 Hz it runs from 20 Hz at x
    // = 80 to 24000 Hz at x = 1170, about 354 pixels a decade. The sample rate must be above 40
    // Hz, or the axis has no width.
    const auto x_of = [&](double hz) { return left_margin + (std::log10(hz) - log_low) / (log_high - log_low) * plot_width; };

    // The levels of every channel are kept because the top of the scale must be known before the
    // first curve is drawn.
    std::vector<std::vector<double>> levels;
    double loudest = -400.0;
    for (int c = 0; c < channels; ++c) {
        levels.push_back(spectrum.levels_db(c));
        for (double level : levels.back()) loudest = std::max(loudest, level);
    }
    // Rounded up to a multiple of 10 dB and never below 0 dBFS: a loudest level of 3.2 gives a top
    // of 10, and one of -6 gives 0.
    const double top_db = std::max(0.0, std::ceil(loudest / 10.0) * 10.0);
    const double bottom_db = top_db - spectrum_range_db;
    const auto y_of = [&](double db) {
        return y0 + (top_db - std::clamp(db, bottom_db, top_db)) / spectrum_range_db * spectrum_height;
    };

    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_rectangle(cr, left_margin, y0, plot_width, spectrum_height);
    cairo_fill(cr);

    cairo_set_font_size(cr, 12.0);
    cairo_set_line_width(cr, 1.0);
    // With the top at 0 dB this draws seven lines, from 0 down to -120; the small allowance keeps
    // the bottom one despite rounding.
    for (double db = top_db; db >= bottom_db - 1e-9; db -= 20.0) {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, left_margin, y_of(db));
        cairo_line_to(cr, left_margin + plot_width, y_of(db));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, left_margin - 8, y_of(db) + 4, number_text(db), 1.0);
    }
    // Starting at 10 brings in 20 and 50 Hz, while 10 itself is skipped as too low. At 48000 Hz
    // the last line is at 20000 Hz, labelled "20k".
    for (double decade = 10.0; decade < nyquist; decade *= 10.0) {
        for (double factor : {1.0, 2.0, 5.0}) {
            const double hz = decade * factor;
            if (hz < lowest_frequency || hz > nyquist) continue;
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            cairo_move_to(cr, x_of(hz), y0);
            cairo_line_to(cr, x_of(hz), y0 + spectrum_height);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            text_at(cr, x_of(hz), y0 + spectrum_height + 16, hz >= 1000.0 ? number_text(hz / 1000.0) + "k" : number_text(hz), 0.5);
        }
    }
    text_at(cr, left_margin + plot_width, y0 + spectrum_height + 32, "frequency (Hz)", 1.0);
    text_at(cr, left_margin, y0 - 8, "level (dBFS)");

    // With the 8192-point frames set up in delivery.cpp, 48000 Hz gives about 5.86 Hz per bin, and
    // the curve starts at bin 4, near 23.4 Hz.
    const double bin_hz = static_cast<double>(sample_rate) / spectrum.frame_size();
    // The clip keeps the thickness of the curves inside the plot. The restore lifts it again,
    // which the legend's text and the frame rely on.
    cairo_save(cr);
    cairo_rectangle(cr, left_margin, y0, plot_width, spectrum_height);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.3);
    for (int c = 0; c < channels; ++c) {
        const Colour colour = channel_colour(c);
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 0.85);
        bool started = false;
        // Bin 0 is 0 Hz, which has no place on a logarithmic axis.
        for (size_t k = 1; k < levels[static_cast<size_t>(c)].size(); ++k) {
            const double hz = static_cast<double>(k) * bin_hz;
            if (hz < lowest_frequency) continue;
            const double x = x_of(hz), y = y_of(levels[static_cast<size_t>(c)][k]);
            if (started)
                cairo_line_to(cr, x, y);
            else
                cairo_move_to(cr, x, y);
            started = true;
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_rectangle(cr, left_margin, y0, plot_width, spectrum_height);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 13.0);
    char heading[160];
    std::snprintf(heading, sizeof heading,
                  "spectrum: %d-point FFT, Hann window, %.2f Hz per bin, average of %lld frames overlapping by half",
                  spectrum.frame_size(), bin_hz, static_cast<long long>(spectrum.frames_averaged()));
    text_at(cr, left_margin + 8, y0 + 17, heading);
    for (int c = 0; c < channels; ++c) {
        const Colour colour = channel_colour(c);
        // One legend row per channel, 16 pixels apart, the first level with the heading.
        const double y = y0 + 17 + 16 * c;
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_rectangle(cr, left_margin + plot_width - 110, y - 9, 18, 10);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, left_margin + plot_width - 86, y, channel_name(c, channels));
    }
}

// cairo calls this for each piece of PNG data. A HostError must not unwind through cairo's C code,
// so it becomes a status, which cairo hands back to write_plot and which is thrown there as a new
// HostError.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length)
{
    try {
        static_cast<OutputFile*>(closure)->write_all(data, length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const HostError&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

}  // namespace

void write_plot(OutputFile& file, const PlotText& text, const WaveformColumns& waveform, SpectrumAverage& spectrum)
{
    const std::string& path = file.path();
    const int channels = waveform.channels();
    // Two channels put the bottom of the lanes at 70 + 400 + 24 = 494, the spectrum at 564 and the
    // picture's height at 874. The last 50 pixels hold the frequency labels.
    const int lanes_bottom = top + channels * lane_height + (channels - 1) * lane_gap;
    const int spectrum_top = lanes_bottom + spectrum_gap;
    const int height = spectrum_top + spectrum_height + 50;

    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    // A new image surface starts out black, so the background has to be painted before anything
    // else.
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_font_size(cr, 17.0);
    text_at(cr, left_margin, 28, text.title);
    cairo_set_font_size(cr, 12.0);
    text_at(cr, left_margin, 48, text.subtitle);

    // One peak over all channels gives every lane the same scale, so their heights can be
    // compared. Columns without samples are left out.
    double peak = 0.0;
    for (int c = 0; c < channels; ++c)
        for (int column = 0; column < waveform.columns(); ++column) {
            const WaveColumn& cell = waveform.column(c, column);
            if (cell.count) peak = std::max({peak, std::fabs(static_cast<double>(cell.low)), std::fabs(static_cast<double>(cell.high))});
        }
    const double scale = waveform_scale(peak);
    for (int c = 0; c < channels; ++c) draw_lane(cr, waveform, c, top + c * (lane_height + lane_gap), scale);
    draw_waveform_key(cr, channel_colour(0), left_margin + plot_width - key_width, 8);
    draw_time_axis(cr, lanes_bottom, text.seconds);
    draw_amplitude_axis_name(cr, top, lanes_bottom);
    draw_spectrum(cr, spectrum, channels, text.sample_rate, spectrum_top);

    // A cairo context keeps its first error and ignores later drawing, so this one check covers
    // every call above, including a surface that could not be created.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        throw HostError("cannot draw picture " + quoted(path) + ": " + cairo_status_to_string(cairo_status(cr)));
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), write_to_file, &file);
    if (status != CAIRO_STATUS_SUCCESS)
        throw HostError("cannot write picture " + quoted(path) + ": " + cairo_status_to_string(status));
    // Reached only after the complete PNG has been passed on without an error; both failures above
    // throw before the commit.
    file.commit();
}
