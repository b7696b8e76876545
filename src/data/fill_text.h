#pragma once
// Fills the "%s" places of a looked-up message text with arguments, in order.
//
// The texts come from the catalogue, so they are not trusted as printf formats: only
// "%s" and "%%" are understood, any other "%" stays as written, and missing arguments
// give empty text.

#include <initializer_list>
#include <string>
#include <string_view>

std::string FillText(std::string_view format, std::initializer_list<std::string_view> args);
