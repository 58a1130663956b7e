/*
 * Turns automation files and ramps into plain lists of TimedSetting, so that both are reduced to
 * single changes at a time in seconds. A file is read line by line, and an error in a line carries
 * the file and line number; a ramp is sampled on a frame grid counted from its own start.
 * Parameter names and file values stay text here and are not checked against a plug-in.
 */
#include "automation.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "host_error.h"
#include "input_file.h"
#include "text.h"

namespace {

std::string value_text(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

std::vector<TimedSetting> read_automation_file(const std::string& path)
{
    const std::vector<unsigned char> bytes = read_input_file(path, "cannot read automation file");
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<TimedSetting> changes;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) parts.push_back(word);
        if (parts.empty()) continue;
        const std::string origin = "automation file " + quoted(path) + ", line " + std::to_string(number);
        if (parts.size() < 3) throw HostError(origin + ": expected TIME NAME VALUE, got " + quoted(line));
        const auto seconds = parse_number(parts.front());
        if (!seconds || *seconds < 0.0 || *seconds > longest_seconds)
            throw HostError(origin + ": " + quoted(parts.front()) + " is not a time in seconds from 0 to 86400");
        TimedSetting change;
        change.seconds = *seconds;
        change.origin = origin;
        // Blanks between the name's words collapse to one: "1.5 Osc 2 / Level 0.7" gives the name
        // "Osc 2 / Level" and the value "0.7".
        for (size_t i = 1; i + 1 < parts.size(); ++i)
            change.setting.parameter += (i > 1 ? " " : "") + parts[i];
        change.setting.value = parts.back();
        change.setting.spelled = change.setting.parameter + "=" + change.setting.value;
        changes.push_back(std::move(change));
    }
    return changes;
}

std::vector<TimedSetting> ramp_steps(const RampSetting& ramp, int sample_rate, int block_size)
{
    const auto first = static_cast<std::int64_t>(std::llround(ramp.from_seconds * sample_rate));
    // An end before the start is pulled up to it, leaving a single step.
    const auto last = std::max(first, static_cast<std::int64_t>(std::llround(ramp.to_seconds * sample_rate)));
    std::vector<TimedSetting> steps;
    // From 0 to 1 s at 48000 Hz with blocks of 512, the frames are 0, 512, ... 47616 and then
    // 48000, 95 steps in all. block_size must be positive, or frame would never reach last.
    for (std::int64_t frame = first;; frame += block_size) {
        const bool end = frame >= last;
        const std::int64_t at = end ? last : frame;
        // A ramp without length takes its final value at once, which also avoids dividing by zero.
        const double share = last > first ? static_cast<double>(at - first) / static_cast<double>(last - first) : 1.0;
        TimedSetting step;
        step.seconds = static_cast<double>(at) / sample_rate;
        step.setting.parameter = ramp.parameter;
        step.setting.value = value_text(ramp.from_value + share * (ramp.to_value - ramp.from_value));
        step.setting.spelled = ramp.spelled;
        // The ends say when they are held at another value; the steps between would only repeat it.
        step.setting.quiet = at != first && !end;
        steps.push_back(std::move(step));
        if (end) break;
    }
    return steps;
}
