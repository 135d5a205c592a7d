-- A screen whose button replaces it with another.
Button{ name = 'swap', x = 10, y = 10, w = 50, h = 20, command = function() SwapToModal('scripts/swap_to.lua') end }()
Probe{ name = 'old', x = 0, y = 0, w = 1, h = 1 }()
