// The types in these messages run far past one 299-character read.
#include <map>
#include <string>
#include <vector>

template <typename T>
void emit(const T& value)
{
    value.frobnicate();
}

int main()
{
    using leaf = std::map<std::string, std::vector<std::map<std::string, std::string>>>;
    std::map<std::string, std::vector<std::map<std::string, std::vector<leaf>>>> nested;
    emit(nested);
}
