#pragma once
#include <QString>

// The privacy policy and the terms of service, served beside the web service. Opening them
// (and the LegalLinks line) is the UI kit's: widgets/legal_links.h.
namespace Legal {

inline constexpr const char *kPrivacyPage = "privacy.php";
inline constexpr const char *kTermsPage = "terms.php";

// The base address without a final "/api" or "/api/", then "/" and `page`.
QString url(const QString &base, const QString &page);

} // namespace Legal
