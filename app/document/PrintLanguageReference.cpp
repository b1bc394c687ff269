// Prints the equation language's reference: the build's language-doc target
// writes it to docs/language.md, which a test keeps equal to it.
#include "app/document/LanguageReference.h"

#include <iostream>

int main()
{
    std::cout << kv::LanguageReference();
    return 0;
}
