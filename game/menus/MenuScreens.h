#pragma once
// Registers the makers of the menu screens with the application (program start).
namespace Lumo {

void RegisterMenuScreens();

}  // namespace Lumo
