#pragma once

// Lambdas gathered into one visitor for std::visit, one lambda per alternative.
template <typename... Lambdas> struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};
