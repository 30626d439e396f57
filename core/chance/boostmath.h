#pragma once
// Boost.Math's distributions and root finders, without the standard streams.
//
// Its root finders include <iostream> for their debugging output alone. With
// GCC's library that header puts a std::ios_base::Init in every source that
// includes it, whose construction at load time sets up the standard streams
// and the C++ locale: a third of a megabyte of pages, touched before the
// first frame, for streams the program never uses. Its include guard keeps
// it out. Include this before any other header that could bring <iostream>.

#include <cstddef>   // defines __GLIBCXX__ with GCC's library

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM) && !defined(BOOST_MATH_INSTRUMENT)
#define _GLIBCXX_IOSTREAM 1
#endif
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/tools/roots.hpp>

namespace velarin {
// The program's distributions report trouble through the value (callers
// check it), never by throwing.
using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;
using QuietBinomial = boost::math::binomial_distribution<double, QuietPolicy>;
using QuietNormal = boost::math::normal_distribution<double, QuietPolicy>;
} // namespace velarin
