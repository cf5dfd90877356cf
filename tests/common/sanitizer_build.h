// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_COMMON_SANITIZER_BUILD_H
#define JETTER_TESTS_COMMON_SANITIZER_BUILD_H

// Whether the test is built with AddressSanitizer or ThreadSanitizer, whose allocators and
// shadow memory make a process's resident size grow on their own: bounds on memory growth
// take it into account.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

#endif
