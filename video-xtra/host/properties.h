#pragma once
// The script properties of the video asset and the video sprite: one row each, its name
// (compared as SameName does), how it reads, how it is set and what kind of value it takes.
// A property is added with a row in its class's table and the function that reads or sets it
// (properties.cpp). kxvideo_tables prints the tables for the script fuzzer's model.
#include <cstddef>

#include "host_abi.h"
#include "system_calls.h"
#include "sprite_host_abi.h"
#include "video_properties.h"

namespace kx {

// What a property is set on: the host's values that read the value, the player, and for
// "FileName" the services, the movie and (for a sprite) the casts that a stage comes with.
struct PropertyTarget {
  HostValues* values;
  Player& player;
  PlayerServices* playerServices;
  HostMovie** movie;
  MovieCasts** casts;  // null for the asset, which keeps no casts
};

// What a property's set takes, and so what a value of another kind gives back.
enum class Takes {
  Nothing,      // read only: kErrUnknownProperty
  Integer,      // kErrNotInteger
  Number,       // a float or an integer; kErrNotNumber
  Text,         // kErrFileName
  HostInteger,  // an integer; else the host's own result of reading one
};

struct PropertyRow {
  const char* text;
  PropertyReading (*read)(Player& player);  // null: it can only be set
  // 0, or what the value's failure gives; null: it is read only (kErrUnknownProperty).
  KxResult (*set)(PropertyTarget& target, const HostValue* value);
  Takes takes = Takes::Nothing;  // Nothing exactly when set is null
};

struct PropertyTable {
  const PropertyRow* rows;
  size_t count;
};
extern const PropertyTable kAssetProperties;
extern const PropertyTable kSpriteProperties;

// The row whose name is `text` (as SameName compares); null for none.
const PropertyRow* FindName(const PropertyTable& table, const char* text);

}  // namespace kx
