/*
 * Plays phrases through orvek-render and reduces each output file to loudness, peak, offset and
 * fingerprint figures. The prepare call must come before play for the same folder and edition,
 * since play only names the phrase file and both get that name from phrase_file. Calls of play may
 * run side by side under run_all: they read the phrase files and write to separate outputs.
 */
#include "phrase_renders.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <thread>

#include "host_run.h"

namespace phrase_renders {

namespace {

// Names that differ only in punctuation or blanks share a stem: "a-b" and "a b" both give "a_b",
// so phrase names in one folder must differ in more than that.
std::string file_stem(const std::string& name)
{
    std::string stem;
    for (char c : name) stem += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return stem;
}

// The spans in which each strike sounds alone, by register: from its start
// to the next strike's, at most to the end of its release (0.5 s).
std::map<keyboard::Register, std::vector<measure::Span>> register_spans(const keyboard::Phrase& phrase)
{
    std::map<keyboard::Register, std::vector<measure::Span>> spans;
    const auto& strikes = phrase.strikes;
    for (size_t i = 0; i < strikes.size(); ++i) {
        // Relies on strikes being in order of their start. A strike from 1.0 to 1.4 s would end at
        // 1.9, but a next one at 1.6 cuts its span to 1.0 .. 1.6.
        double end = strikes[i].off + 0.5;
        if (i + 1 < strikes.size()) end = std::min(end, strikes[i + 1].on);
        spans[strikes[i].where()].push_back({strikes[i].on, end});
    }
    return spans;
}

}  // namespace

std::string phrase_file(const std::string& folder, const Edition& edition, const keyboard::Phrase& phrase)
{
    return folder + "/" + file_stem(phrase.name) + (edition.by_notes ? ".mid" : ".txt");
}

void prepare(const std::string& folder, const Edition& edition, const std::vector<keyboard::Phrase>& phrases)
{
    for (const keyboard::Phrase& phrase : phrases) {
        if (!edition.plays(phrase)) continue;
        if (edition.by_notes)
            keyboard::write_midi(phrase, phrase_file(folder, edition, phrase));
        else
            keyboard::write_automation(phrase, phrase_file(folder, edition, phrase));
    }
}

Measured play(const std::string& folder, const Edition& edition, const std::vector<std::string>& sound,
              const keyboard::Phrase& phrase, bool with_prints)
{
    // Shared by all threads, so that no two renders of this process write the same file.
    static std::atomic<int> renders{0};
    const std::string out = folder + "/render" + std::to_string(renders++) + ".wav";
    std::vector<std::string> arguments{"-m", edition.module};
    arguments.insert(arguments.end(), sound.begin(), sound.end());
    arguments.insert(arguments.end(), {edition.by_notes ? "--midi" : "--automation", phrase_file(folder, edition, phrase),
                                       "-t", std::to_string(phrase.end()), "-f", "float", "--json", "-q", out});
    const RunResult run = run_host(arguments);
    Measured measured;
    // A failed run keeps the defaults, so callers must check rendered before trusting the zeros.
    if (run.status != 0) return measured;
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    measured.rendered = true;
    measured.lufs = summary.at("integrated_lufs");
    measured.dbtp = summary.at("true_peak_dbtp");
    measured.non_finite = summary.at("non_finite_samples");
    measured.silent = summary.at("silent");
    const Sound rendered = read_sound(out);
    std::remove(out.c_str());
    for (const keyboard::Strike& strike : phrase.strikes)
        if (strike.held()) measured.offset = std::max(measured.offset, measure::offset(rendered, {strike.on, strike.off}));
    for (const auto& [where, spans] : register_spans(phrase)) {
        // A register without a measurable loudness gets no entry, rather than a zero.
        if (const std::optional<double> lufs = measure::loudness(rendered, spans)) measured.register_lufs[where] = *lufs;
        if (with_prints) measured.prints[where] = measure::fingerprint(rendered, spans);
    }
    return measured;
}

void run_all(const std::vector<std::function<void()>>& jobs)
{
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // Taking the index and advancing it is one atomic step, so no job runs twice. A job must
        // not throw, as an exception leaving a thread ends the program.
        for (size_t job; (job = next++) < jobs.size();) jobs[job]();
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0 when unknown; the lower bound still gives one worker.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(work);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace phrase_renders
