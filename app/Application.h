#pragma once
// Application-wide settings, made before the window exists.
class QApplication;

namespace app {

inline constexpr const char* kVersion = "2.0.0.0";
inline constexpr const char* kDescription = "Vornic Test";

void configureApplication(QApplication& application);

}  // namespace app
