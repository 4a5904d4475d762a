#pragma once

namespace accessible_roles {

// Gives the program's widgets their roles for assistive technology. Called
// once where the application starts, before a window is built: an object
// keeps the role it first had.
void install();

}  // namespace accessible_roles
