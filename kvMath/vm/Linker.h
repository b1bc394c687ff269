#pragma once

class TEquation;

// Turns an equation's instruction list into its executable program: each
// registry position becomes the address it designates, the built-in arithmetic
// becomes inline opcodes, and the value stack is sized to the deepest point of
// the list. Runs after each build and whenever the registries lost items since.
class TLinker {
public:
    static void Link(TEquation& equation);
};
