#pragma once

// Lambdas gathered into one visitor for std::visit, one lambda per alternative.
template <typename... Lambdas> struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};
// Clang before 17 does not deduce an aggregate's template arguments by itself.
template <typename... Lambdas> Overloaded(Lambdas...) -> Overloaded<Lambdas...>;
