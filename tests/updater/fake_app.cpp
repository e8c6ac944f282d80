// Stands in for the application in the updater's tests: appends its working folder and the
// version.txt found there to the file named by DROVANA_TEST_MARKER.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main() {
    const char* marker = std::getenv("DROVANA_TEST_MARKER");
    if (!marker)
        return 2;
    std::ifstream version("version.txt");
    std::string text((std::istreambuf_iterator<char>(version)), std::istreambuf_iterator<char>());
    std::ofstream out(marker, std::ios::app);
    out << "cwd=" << std::filesystem::current_path().string() << "\nversion=" << text << "\n";
    return 0;
}
