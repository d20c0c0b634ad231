#pragma once
#include <span>
#include <string>

struct EmitterParams;

// The edit fields of the emitter dialog: each control id stands for one
// field of the parameter block, a float or an integer.
struct EmitterField {
    int controlId;
    float EmitterParams::*number; // null for an integer field
    int EmitterParams::*integer;
};
std::span<const EmitterField> EmitterEditFields();
const EmitterField* FindEmitterField(int controlId);

// The field's text: "%g" for floats, "%d" for integers, always with a '.'
// as the decimal point.
std::string EmitterFieldText(const EmitterParams& params, const EmitterField& field);
// Stores the decimal value of the text (its first 255 characters; what is
// no number reads 0), whatever the locale.
void WriteEmitterField(EmitterParams& params, const EmitterField& field, const std::string& text);

// "%g" and the decimal value of a text in the C locale (a typed decimal
// comma read as a point).
std::string FormatFloat(float value);
float ParseFloat(const std::string& text);
int ParseInteger(const std::string& text);
