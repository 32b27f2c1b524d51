/*
 * Keeps one object per movie and leads from the current one to the stage window. Movies are only
 * ever appended, so a movie's number is its fixed index, and the constructor starts number 0 so
 * that a current movie exists from the beginning.
 */
#include "movie.h"

#include "host.h"
#include "host_tables.h"

namespace kxhost {

MovieService::MovieService(Host* host) : host_(host) { StartAnotherMovie(); }

int MovieService::StartAnotherMovie() {
  movies_.push_back(std::make_unique<HostObject<HostMovie>>());
  movies_.back()->Init(&kMovieOps, host_, "HostMovie");
  current_ = static_cast<int>(movies_.size()) - 1;
  return current_;
}

int MovieService::MovieOf(const HostMovie* movie) const {
  for (size_t i = 0; i < movies_.size(); ++i)
    if (&movies_[i]->face == movie) return static_cast<int>(i);
  return -1;
}

int MovieService::References() const {
  int total = 0;
  for (const auto& movie : movies_) total += movie->references;
  return total;
}

KxResult MovieService::StageWindow(::StageWindow** out) {
  // Counts refused requests as well.
  ++stageRequests_;
  if (!out) return kHostInvalidArgument;
  if (refuseStage_ != 0) return refuseStage_;
  *out = host_->Stage().HandOut();
  return 0;
}

}  // namespace kxhost
