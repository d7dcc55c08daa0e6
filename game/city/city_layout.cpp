/*
 * Turns JSON text into a CityLayout and works out where a building's ledges go. LoadCityLayout
 * reads the file and passes its text to ParseCityLayout, which fills the layout through small
 * readers that throw on bad data; the exception is caught there and becomes an empty result with a
 * reason. Optional keys that are absent keep the defaults of the structs. LedgesOf is a separate
 * step that takes a building definition and the plaza centre.
 */
#include "game/city/city_layout.h"

#include <cmath>

#include "engine/core/files.h"
#include "engine/core/json.h"

namespace game {
namespace {

using sky::Json;

// The second number is a z coordinate but lands in the vector's y, so throughout the layout the y
// of a ground-plane Vec2 means z.
sky::Vec2 V2(const Json& j) {
  if (!j.is_array() || j.size() != 2) throw std::runtime_error("expected [x, z]");
  return {j[0].get<float>(), j[1].get<float>()};
}
sky::Vec3 V3(const Json& j) {
  if (!j.is_array() || j.size() != 3) throw std::runtime_error("expected [x, y, z]");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
// Accepts either form: "#FFF1D0" is read as the hex number 0xFFF1D0, while an array gives its
// first three numbers as the components and anything after them is ignored.
sky::Color Col(const Json& j) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 || s[0] != '#') throw std::runtime_error("expected \"#rrggbb\"");
    return sky::Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
  }
  if (!j.is_array() || j.size() < 3) throw std::runtime_error("expected a colour");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Calls the reader only when the key is present and not null; otherwise the target keeps its
// default. A present value of the wrong type is not skipped: the reader's exception fails the
// whole layout.
template <class F>
void Opt(const Json& j, const char* key, F&& read) {
  if (j.contains(key) && !j[key].is_null()) read(j[key]);
}

// Only the name and position are required. The checks come after all fields are read, so they
// judge the final values, defaults included.
BuildingDef ReadBuilding(const Json& j) {
  BuildingDef b;
  b.name = j.at("name").get<std::string>();
  b.position = V2(j.at("position"));
  Opt(j, "size", [&](const Json& v) { b.size = V2(v); });
  Opt(j, "height", [&](const Json& v) { b.height = v.get<float>(); });
  Opt(j, "color", [&](const Json& v) { b.color = Col(v); });
  Opt(j, "ledgeColor", [&](const Json& v) { b.ledgeColor = Col(v); });
  Opt(j, "trimColor", [&](const Json& v) { b.trimColor = Col(v); });
  Opt(j, "windowColor", [&](const Json& v) { b.windowColor = Col(v); });
  Opt(j, "litWindowColor", [&](const Json& v) { b.litWindowColor = Col(v); });
  Opt(j, "skyscraper", [&](const Json& v) { b.skyscraper = v.get<bool>(); });
  Opt(j, "ledgeEvery", [&](const Json& v) { b.ledgeEvery = v.get<float>(); });
  Opt(j, "ledgeWidth", [&](const Json& v) { b.ledgeWidth = v.get<float>(); });
  Opt(j, "ledgeDepth", [&](const Json& v) { b.ledgeDepth = v.get<float>(); });
  Opt(j, "ledgeFace", [&](const Json& v) { b.ledgeFace = v.get<std::string>(); });
  Opt(j, "planeEvery", [&](const Json& v) { b.planeEvery = v.get<int>(); });
  Opt(j, "extraLedges", [&](const Json& v) {
    for (const Json& l : v) {
      LedgeDef s;
      s.center = V3(l.at("center"));
      Opt(l, "size", [&](const Json& sz) { s.size = V3(sz); });
      b.extraLedges.push_back(s);
    }
  });
  if (b.name.empty()) throw std::runtime_error("a building needs a name");
  // Written as a negated "greater than" so that NaN is refused along with zero and negative sizes.
  if (!(b.height > 0) || !(b.size.x > 0) || !(b.size.y > 0))
    throw std::runtime_error("building " + b.name + ": size and height must be positive");
  // LedgesOf climbs by this step, so a tiny one would flood the building: 0.1 on a height of 25
  // would make over 200 balconies. Zero means none are generated.
  if (b.ledgeEvery < 0 || (b.ledgeEvery > 0 && b.ledgeEvery < 2))
    throw std::runtime_error("building " + b.name + ": ledgeEvery must be 0 or at least 2");
  if (!b.ledgeFace.empty() && b.ledgeFace != "north" && b.ledgeFace != "south" && b.ledgeFace != "east" &&
      b.ledgeFace != "west")
    throw std::runtime_error("building " + b.name + ": unknown ledgeFace " + b.ledgeFace);
  return b;
}

}  // namespace

// All or nothing: the layout is filled locally and returned only if every part was read, so a
// single bad entry yields no layout. The error pointer may be null.
std::optional<CityLayout> ParseCityLayout(const std::string& text, std::string* error) {
  sky::Result<Json> parsed = sky::ParseJson(text);
  if (!parsed) {
    if (error) *error = parsed.reason;
    return std::nullopt;
  }
  Json& j = parsed.value;
  try {
    if (!j.is_object()) throw std::runtime_error("the layout must be a JSON object");
    CityLayout c;
    Opt(j, "name", [&](const Json& v) { c.name = v.get<std::string>(); });
    Opt(j, "ground", [&](const Json& g) {
      Opt(g, "size", [&](const Json& v) { c.groundSize = V2(v); });
      Opt(g, "color", [&](const Json& v) { c.groundColor = Col(v); });
      Opt(g, "streetColor", [&](const Json& v) { c.streetColor = Col(v); });
    });
    Opt(j, "plaza", [&](const Json& p) {
      Opt(p, "center", [&](const Json& v) { c.plazaCenter = V2(v); });
      Opt(p, "size", [&](const Json& v) { c.plazaSize = V2(v); });
      Opt(p, "color", [&](const Json& v) { c.plazaColor = Col(v); });
    });
    Opt(j, "streets", [&](const Json& v) {
      for (const Json& s : v) {
        StreetDef st;
        st.from = V2(s.at("from"));
        st.to = V2(s.at("to"));
        Opt(s, "width", [&](const Json& w) { st.width = w.get<float>(); });
        c.streets.push_back(st);
      }
    });
    // The section may be left out, but once given it must hold a position; only the yaw is
    // optional. The restore section below works the same way with minY.
    Opt(j, "spawn", [&](const Json& s) {
      c.spawnPosition = V3(s.at("position"));
      Opt(s, "yaw", [&](const Json& v) { c.spawnYaw = v.get<float>(); });
    });
    Opt(j, "restore", [&](const Json& r) {
      c.restorePosition = V3(r.at("position"));
      Opt(r, "minY", [&](const Json& v) { c.minY = v.get<float>(); });
    });
    Opt(j, "buildings", [&](const Json& v) {
      for (const Json& b : v) c.buildings.push_back(ReadBuilding(b));
    });
    // Each group must have a name and a list of planes, and each plane a centre.
    Opt(j, "planeGroups", [&](const Json& v) {
      for (const Json& g : v) {
        PlaneGroupDef pg;
        pg.name = g.at("name").get<std::string>();
        for (const Json& p : g.at("planes")) {
          PlaneDef ps;
          ps.center = V3(p.at("center"));
          Opt(p, "size", [&](const Json& s) { ps.size = V2(s); });
          pg.planes.push_back(ps);
        }
        c.planeGroups.push_back(std::move(pg));
      }
    });
    Opt(j, "zones", [&](const Json& v) {
      for (const Json& z : v) {
        ZoneDef zs;
        zs.name = z.at("name").get<std::string>();
        zs.min = V2(z.at("min"));
        zs.max = V2(z.at("max"));
        c.zones.push_back(zs);
      }
    });
    // Only the outer shape is checked, an object whose members are objects; their contents are
    // stored unread. A section such as "bots": 3 therefore fails the layout.
    Opt(j, "sections", [&](const Json& v) {
      if (!v.is_object()) throw std::runtime_error("\"sections\" must be an object");
      for (auto& [name, section] : v.items())
        if (!section.is_object()) throw std::runtime_error("section \"" + name + "\" must be an object");
      c.sections = v;
    });
    Opt(j, "props", [&](const Json& v) {
      for (const Json& p : v) {
        PropDef ps;
        ps.kind = p.at("kind").get<std::string>();
        ps.position = V2(p.at("position"));
        Opt(p, "yaw", [&](const Json& y) { ps.yaw = y.get<float>(); });
        c.props.push_back(ps);
      }
    });
    return c;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<CityLayout> LoadCityLayout(const std::string& path, std::string* error) {
  sky::TextResult r = sky::Files::ReadAllText(path);
  if (!r) {
    if (error) *error = r.message();
    return std::nullopt;
  }
  // Collects the reason locally, so the path can be put in front of it and the caller's pointer
  // may be null. A failed read returns earlier with its own message.
  std::string why;
  auto layout = ParseCityLayout(r.value, &why);
  if (!layout && error) *error = path + ": " + why;
  return layout;
}

std::vector<LedgeDef> LedgesOf(const BuildingDef& b, sky::Vec2 plazaCenter) {
  std::vector<LedgeDef> out;
  if (b.ledgeEvery > 0) {
    // Which face: the one asked for, or the one looking at the plaza.
    std::string face = b.ledgeFace;
    if (face.empty()) {
      // The longer axis of the way to the plaza picks the face: from (-50, 20) to a plaza at (0,
      // 0) it is (50, -20), so east. Equal lengths go to north or south, and a building right on
      // the plaza centre gets south.
      sky::Vec2 d = plazaCenter - b.position;
      if (std::fabs(d.x) > std::fabs(d.y))
        face = d.x > 0 ? "east" : "west";
      else
        face = d.y > 0 ? "north" : "south";
    }
    sky::Vec2 normal = face == "east" ? sky::Vec2(1, 0)
                       : face == "west" ? sky::Vec2(-1, 0)
                       : face == "north" ? sky::Vec2(0, 1)
                                         : sky::Vec2(0, -1);
    // The normal turned by a quarter, a unit step sideways along the wall: (0, -1) for east, (1,
    // 0) for north.
    sky::Vec2 along(normal.y, -normal.x);
    // An east or west face stands half the x size from the centre and runs along z; for north and
    // south it is the other way round.
    float halfDepth = std::fabs(normal.x) > 0 ? b.size.x * 0.5f : b.size.y * 0.5f;
    float faceLength = std::fabs(normal.x) > 0 ? b.size.y : b.size.x;
    // Balconies alternate left and right of the face centre, so the one above
    // never roofs over the one below.
    float swing = std::max(0.0f, std::min(b.ledgeWidth * 0.75f, faceLength * 0.5f - b.ledgeWidth * 0.5f));
    // The swing is capped so that a balcony stays within its face. With a width of 6, a face of 20
    // allows 4.5, while a face of 10 allows only 2, which puts the outer edge at 2 + 3 = 5, the
    // corner. A face narrower than the balcony gives 0, so all sit in the middle.
    int i = 0;
    // The first balcony is one step up and the last stays more than 2 below the roof: a height of
    // 25 with a step of 5 gives 5, 10, 15 and 20.
    for (float h = b.ledgeEvery; h < b.height - 2.0f; h += b.ledgeEvery, ++i) {
      // Half the balcony's depth beyond the wall makes its inner edge meet the façade: a size of
      // 20 and a depth of 3 put the centre 11.5 out.
      sky::Vec2 c = b.position + normal * (halfDepth + b.ledgeDepth * 0.5f) + along * ((i % 2 == 0) ? -swing : swing);
      LedgeDef l;
      l.center = {c.x, h, c.y};
      // The depth lies along the normal, so x and z trade places between the two pairs of faces.
      l.size = std::fabs(normal.x) > 0 ? sky::Vec3(b.ledgeDepth, 0.6f, b.ledgeWidth)
                                       : sky::Vec3(b.ledgeWidth, 0.6f, b.ledgeDepth);
      out.push_back(l);
    }
  }
  // Added even when no balconies are generated. Their centres are copied as they are, so they are
  // city coordinates and not offsets from the building.
  for (const LedgeDef& l : b.extraLedges) out.push_back(l);
  return out;
}

}  // namespace game
