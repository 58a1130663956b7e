/*
 * Numbers URIs from 1 in the order they are first asked for; the static callbacks get back to the
 * object through the handle, which is why the map must not move.
 */
#include "lv2_uri_map.h"

Lv2UriMap::Lv2UriMap()
{
    map_.handle = this;
    map_.map = map_uri;
    unmap_.handle = this;
    unmap_.unmap = unmap_id;
}

LV2_URID Lv2UriMap::id(const char* uri)
{
    const auto found = ids_.find(uri);
    if (found != ids_.end()) return found->second;
    uris_.emplace_back(uri);
    // Counted after the append, so the first URI gets 1 and 0 stays free for a null URI.
    const auto id = static_cast<LV2_URID>(uris_.size());
    ids_.emplace(uri, id);
    return id;
}

LV2_URID Lv2UriMap::map_uri(LV2_URID_Map_Handle handle, const char* uri)
{
    return uri ? static_cast<Lv2UriMap*>(handle)->id(uri) : 0;
}

const char* Lv2UriMap::unmap_id(LV2_URID_Unmap_Handle handle, LV2_URID id)
{
    const auto& uris = static_cast<Lv2UriMap*>(handle)->uris_;
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}
