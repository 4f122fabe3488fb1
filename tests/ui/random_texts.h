#pragma once

#include <QString>

#include <random>

// The texts a random session types and pastes: characters of every class a
// field must tell apart (digits, signs, separators, letters, other scripts'
// digits and spaces, characters beyond the basic plane, controls), and
// pastes, mostly short, often numbers of every range the field reads, now
// and then long ones.
class RandomTexts {
public:
    static constexpr qsizetype LargestPaste = 1 << 20;

    explicit RandomTexts(std::mt19937_64& random)
        : m_random(random) {}

    // One character; for typing, none of those only a paste can bring.
    char32_t character(bool forTyping);
    // Any characters, or (verbatim) only those a paste keeps as they are.
    QString text(qsizetype length, bool verbatim = false);
    // A paste; the full megabyte, of characters a paste keeps, if asked for.
    QString paste(bool fullMegabyte);

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    std::mt19937_64& m_random;
};
