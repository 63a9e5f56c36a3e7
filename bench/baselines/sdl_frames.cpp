// The baseline of the window figures: a minimal SDL2 program. It shows a 320x200 picture scaled into its
// window and presents it again only when it changes: a block toggles at every key, and with --step-ms N a
// bar walks along one row every N ms, as the lesson's marker does. In between it sleeps in SDL's event wait.
// Usage: bench_sdl_frames [--size WIDTHxHEIGHT] [--step-ms N]
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr std::size_t kPixelCount = std::size_t{kWidth} * kHeight;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

struct Options {
  int windowWidth = 1088;
  int windowHeight = 816;
  int stepMs = 0;  // 0: no walking bar
};

bool parse(int argc, char** argv, Options& options) {
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string_view name(argv[index]);
    if (name == "--size" && std::sscanf(argv[index + 1], "%dx%d", &options.windowWidth, &options.windowHeight) == 2) {
      continue;
    }
    if (name == "--step-ms" && std::sscanf(argv[index + 1], "%d", &options.stepMs) == 1) continue;
    return false;
  }
  return argc % 2 == 1;
}

class Picture {
 public:
  void toggleBlock() {
    blockShown_ = !blockShown_;
    fill(8, 8, 8, 8, blockShown_ ? kWhite : kBlack);
  }
  // Erases the bar and draws it one place further along row 19, as a marker step does.
  void stepBar() {
    fill(barColumn_ * 8, 144, 40, 8, kBlack);
    barColumn_ = (barColumn_ + 10) % 40;
    fill(barColumn_ * 8, 144, 40, 8, kWhite);
  }
  const std::uint32_t* pixels() const { return pixels_.data(); }

 private:
  void fill(int left, int top, int width, int height, std::uint32_t colour) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x)
        pixels_[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = colour;
    }
  }

  std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(kPixelCount, kBlack);
  bool blockShown_ = false;
  int barColumn_ = 0;
};

void present(SDL_Renderer* renderer, SDL_Texture* texture, const Picture& picture) {
  SDL_UpdateTexture(texture, nullptr, picture.pixels(), kWidth * static_cast<int>(sizeof(std::uint32_t)));
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: bench_sdl_frames [--size WIDTHxHEIGHT] [--step-ms N]\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench_sdl_frames: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("SDL baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.windowWidth, options.windowHeight, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
               : nullptr;
  if (texture == nullptr) {
    std::fprintf(stderr, "bench_sdl_frames: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  Picture picture;
  present(renderer, texture, picture);
  Uint64 nextStep = SDL_GetTicks64() + static_cast<Uint64>(options.stepMs);
  for (bool running = true; running;) {
    const Uint64 now = SDL_GetTicks64();
    const int timeout = options.stepMs == 0 ? -1 : static_cast<int>(nextStep > now ? nextStep - now : 0);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout) == 1) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_KEYDOWN) {
        picture.toggleBlock();
        present(renderer, texture, picture);
      }
    } else if (options.stepMs > 0 && SDL_GetTicks64() >= nextStep) {
      picture.stepBar();
      present(renderer, texture, picture);
      nextStep += static_cast<Uint64>(options.stepMs);
    }
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
