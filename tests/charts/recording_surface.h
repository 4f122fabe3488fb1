#pragma once

#include "charts/drawing_surface.h"

#include <string>
#include <vector>

namespace testing_support {

// A drawing surface that writes down every call, one readable line each
// ("lineTo 135,75"), so a test can compare the whole ordered list and a
// failure shows the first operation that differs. It also keeps the state a
// real surface would carry from one drawing to the next.
class RecordingSurface final : public charts::DrawingSurface {
public:
    void repaintWindow() override { operations.emplace_back("repaint"); }
    void setPenWidth(std::int32_t width) override {
        penWidth = width;
        operations.push_back("penWidth " + std::to_string(width));
    }
    void setPenColour(charts::Colour colour) override {
        penColour = colour;
        operations.push_back("penColour " + name(colour));
    }
    void moveTo(std::int32_t x, std::int32_t y) override {
        operations.push_back("moveTo " + point(x, y));
    }
    void lineTo(std::int32_t x, std::int32_t y) override {
        operations.push_back("lineTo " + point(x, y));
    }
    void setBrushColour(charts::Colour colour) override {
        brushColour = colour;
        operations.push_back("brushColour " + name(colour));
    }
    void fillRect(const charts::Rect& r) override {
        operations.push_back("fillRect " + std::to_string(r.left) + "," + std::to_string(r.top) +
                             "," + std::to_string(r.right) + "," + std::to_string(r.bottom));
    }

    static std::string point(std::int32_t x, std::int32_t y) {
        return std::to_string(x) + "," + std::to_string(y);
    }
    static std::string name(charts::Colour c) {
        return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
    }

    std::vector<std::string> operations;
    std::int32_t penWidth = 1;
    charts::Colour penColour = charts::black;
    charts::Colour brushColour = charts::white;
};

} // namespace testing_support
