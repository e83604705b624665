#include "text_generator.h"

#include <cctype>
#include <sstream>

namespace fenro::platform_server {

namespace {

// Trims every line, collapses runs of blanks, capitalises the first letter of
// each sentence and the lone pronoun "i".
std::string tidy(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, result;
    bool sentenceStart = true;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, tidied;
        while (words >> word) {
            if (word == "i" || word.rfind("i'", 0) == 0)
                word[0] = 'I';
            if (sentenceStart)
                word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
            const char last = word.back();
            sentenceStart = last == '.' || last == '!' || last == '?';
            tidied += (tidied.empty() ? "" : " ") + word;
        }
        result += (result.empty() ? "" : "\n") + tidied;
    }
    return result;
}

}  // namespace

std::string DevelopmentTransform::transform(const GenerationInput& input)
{
    std::string answer = tidy(input.content);
    if (!input.instruction.empty())
        answer += "\n\n[Development transform. Instruction: " + input.instruction + "]";
    return answer;
}

void DevelopmentTransform::generate(const GenerationInput& input, const Emit& emit)
{
    // One piece per word, with the blanks that follow it, like a model's stream.
    const std::string answer = transform(input);
    size_t start = 0;
    while (start < answer.size()) {
        size_t end = answer.find_first_of(" \n", start);
        end = end == std::string::npos ? answer.size() : answer.find_first_not_of(" \n", end);
        end = end == std::string::npos ? answer.size() : end;
        if (!emit(answer.substr(start, end - start)))
            return;
        start = end;
    }
}

}  // namespace fenro::platform_server
