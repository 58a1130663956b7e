/*
 * Parses a Turtle string by letting serd call back into one Reader record that gathers the
 * results. Prefix declarations go into an environment as they arrive, so that a later statement
 * has its prefixed names expanded before it is stored. Reported errors land in the same reading,
 * and the environment is freed once the parse is over.
 */
#include "turtle_statements.h"

#include <serd/serd.h>

#include <cstdio>
#include <utility>

namespace {

struct Reader {
    SerdEnv* env;
    TurtleReading reading;
};

std::string text_of(const SerdNode* node)
{
    return node && node->buf ? std::string(reinterpret_cast<const char*>(node->buf), node->n_bytes) : std::string();
}

// An unknown prefix makes the expansion come back without a buffer, and the name is then kept as
// written. The expanded node is a new allocation, so its text is copied out before it is freed.
std::string expanded(const SerdEnv* env, const SerdNode* node)
{
    if (node->type != SERD_CURIE) return text_of(node);
    SerdNode uri = serd_env_expand_node(env, node);
    std::string out = uri.buf ? text_of(&uri) : text_of(node);
    serd_node_free(&uri);
    return out;
}

SerdStatus on_prefix(void* handle, const SerdNode* name, const SerdNode* uri)
{
    return serd_env_set_prefix(static_cast<Reader*>(handle)->env, name, uri);
}

SerdStatus on_statement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                        const SerdNode* predicate, const SerdNode* object, const SerdNode*, const SerdNode*)
{
    auto* reader = static_cast<Reader*>(handle);
    reader->reading.statements.push_back({expanded(reader->env, subject), subject->type == SERD_BLANK,
                                          expanded(reader->env, predicate), expanded(reader->env, object)});
    return SERD_SUCCESS;
}

SerdStatus on_error(void* handle, const SerdError* error)
{
    char message[512];
    // A message longer than 511 characters is cut, as vsnprintf keeps the last byte for the
    // terminator.
    std::vsnprintf(message, sizeof message, error->fmt, *error->args);
    static_cast<Reader*>(handle)->reading.errors.push_back("line " + std::to_string(error->line) + ":" +
                                                           std::to_string(error->col) + ": " + message);
    return SERD_SUCCESS;
}

}  // namespace

TurtleReading read_turtle(const std::string& text)
{
    Reader state{serd_env_new(nullptr), {}};
    SerdReader* reader = serd_reader_new(SERD_TURTLE, &state, nullptr, nullptr, on_prefix, on_statement, nullptr);
    serd_reader_set_strict(reader, true);
    serd_reader_set_error_sink(reader, on_error, &state);
    const SerdStatus status = serd_reader_read_string(reader, reinterpret_cast<const uint8_t*>(text.c_str()));
    // A failure that never reached the error sink still leaves one entry, so an empty error list
    // means the read succeeded.
    if (status != SERD_SUCCESS && state.reading.errors.empty())
        state.reading.errors.push_back(std::string("read failed: ") +
                                       reinterpret_cast<const char*>(serd_strerror(status)));
    serd_reader_free(reader);
    serd_env_free(state.env);
    return std::move(state.reading);
}
