#include "core/html.h"

CStringTable p_Diacritical;
Handle p_HTMLdiacritical;
Handle p_HTMLchar1;
Handle p_HTMLchar2;

void InitHTMLGlobals() {
  p_Diacritical = nullptr;
  p_HTMLdiacritical = p_HTMLchar1 = p_HTMLchar2 = nullptr;
}
