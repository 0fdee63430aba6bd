#pragma once

// Lambdas gathered into one visitor for std::visit, one lambda per alternative.
template <typename... Lambdas> struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};

// Spelled out for compilers without class template argument deduction for aggregates (clang
// before 17, which builds the fuzz targets).
template <typename... Lambdas> Overloaded(Lambdas...) -> Overloaded<Lambdas...>;
