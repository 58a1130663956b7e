// The URI map and unmap features a host gives LV2 plug-ins: each URI gets
// a number for the life of the map, and the number gives the URI back.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>

#include <lv2/urid/urid.h>

class Lv2UriMap {
public:
    Lv2UriMap();
    Lv2UriMap(const Lv2UriMap&) = delete;
    Lv2UriMap& operator=(const Lv2UriMap&) = delete;

    LV2_URID id(const char* uri);
    LV2_URID_Map* map() { return &map_; }
    LV2_URID_Unmap* unmap() { return &unmap_; }

private:
    static LV2_URID map_uri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmap_id(LV2_URID_Unmap_Handle handle, LV2_URID id);

    std::unordered_map<std::string, LV2_URID> ids_;
    std::deque<std::string> uris_;  // by id - 1; a deque keeps each text where it is
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
};
