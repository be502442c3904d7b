# Draws the scaling series of tools/bench-scaling.sh: gnuplot -e "datafile='...'; outfile='...'"
set terminal pngcairo size 1500,460 font ",10"
set output outfile
set datafile missing "-"
set multiplot layout 1,3
set logscale x
set xlabel "clients"
set xrange [80:12500]
set grid
set key top left
set xtics (100, 250, 500, 1000, 2000, 5000, 10000)

set title "Idle memory per connection"
set ylabel "bytes (server RSS growth / clients)"
set yrange [0:*]
plot datafile using 1:5 with linespoints lw 2 pt 7 title "velinto-server", \
     datafile using 1:2 with linespoints lw 2 pt 5 title "limit-relay"

set title "Fan-out, 2 senders"
set ylabel "deliveries per second (millions)"
plot datafile using 1:($6/1e6) with linespoints lw 2 pt 7 title "velinto-server", \
     datafile using 1:($3/1e6) with linespoints lw 2 pt 5 title "limit-relay"

set title "Sign-in storm, all at once"
set ylabel "seconds until every client is ready"
set logscale y
set yrange [*:*]
plot datafile using 1:7 with linespoints lw 2 pt 7 title "velinto-server", \
     datafile using 1:4 with linespoints lw 2 pt 5 title "limit-relay"
unset multiplot
