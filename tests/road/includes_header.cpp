// Compiled with one room's include path: includes ROAD_HEADER, a header of
// another room, to show whether the road lets that room see it.
#include ROAD_HEADER

int road_check_translation_unit_is_not_empty;
