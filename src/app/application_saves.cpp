// F2 and F12 of the application: files in the save folder, never over one that is there, and a
// notice with the whole path. Not in the web build, whose page downloads the files instead.
#include <ctime>
#include <system_error>

#include "app/application.hpp"
#include "app/plan_files.hpp"
#include "app/screenshot_files.hpp"

namespace traxplot {
namespace {

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

// The folder ./run chose is made at the first save, so that nothing is made for a run that
// saves nothing.
std::optional<std::string> Application::MakeSaveFolder() const {
    if (m_save_folder.missing != MissingFolder::Make) return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(m_save_folder.path, error);
    if (error) return "cannot make the folder " + m_save_folder.path.string() + ": " + error.message();
    return std::nullopt;
}

void Application::SavePlan(Clock::time_point now) {
    if (const std::optional<std::string> problem = MakeSaveFolder()) {
        Notify("plan not saved: " + *problem, now);
        return;
    }
    Notify(PlanSavedNotice(SavePlanFiles(m_plan.Recorder().CurrentPlan(), m_save_folder.path, LocalTimeNow())), now);
}

void Application::SaveScreenshot(const RgbImage& picture, Clock::time_point now) {
    if (const std::optional<std::string> problem = MakeSaveFolder()) {
        Notify("screenshot not saved: " + *problem, now);
        return;
    }
    const ScreenshotSaved saved = traxplot::SaveScreenshot(picture, m_save_folder.path, LocalTimeNow());
    Notify(saved.saved ? "screenshot saved as " + saved.path : "screenshot not saved: " + saved.problem, now);
}

}  // namespace traxplot
